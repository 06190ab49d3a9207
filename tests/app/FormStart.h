// The window lists its voices a moment after it is made (the engine names
// them by signal): a test that needs the chooser filled, or the start-up
// error shown, waits here first.
#pragma once

#include <QComboBox>
#include <QTest>

#include "ScriptedDialogs.h"
#include "SpeechLib_TLB.h"
#include "Unit1.h"

namespace AppTest {

// Until the chooser lists the engine's voices or an error box came (the
// engine could not start), at most ms.
inline bool waitUntilStarted(TForm1& form, const ScriptedDialogs& dialogs, int ms = 30000) {
  const qsizetype errors = dialogs.errors.size();
  return QTest::qWaitFor(
      [&] { return (form.SpVoice1->voicesKnown() && form.ComboBox1->count() > 0) || dialogs.errors.size() > errors; }, ms);
}

}  // namespace AppTest
