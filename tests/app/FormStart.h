// The window lists its voices a moment after it is made (the engine names
// them by signal): a test that needs the chooser filled, or the start-up
// error shown, waits here first.
#pragma once

#include <QComboBox>
#include <QSignalSpy>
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

// The same for a window with real dialogs: until the voices are listed or
// the voice reported an error.
inline bool waitUntilStarted(TForm1& form, int ms = 30000) {
  QSignalSpy errors(form.SpVoice1.get(), &TSpVoice::errorOccurred);
  return QTest::qWaitFor(
      [&] { return (form.SpVoice1->voicesKnown() && form.ComboBox1->count() > 0) || !errors.isEmpty(); }, ms);
}

}  // namespace AppTest
