// Waiting, with a deadline, for what a TSpVoice tells by its signals: the
// voice never waits itself, so a test runs the event loop until the engine
// has named the voices or the speech has ended. Header only: the tests that
// use it link the voice themselves.
#pragma once

#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

#include "SpeechLib_TLB.h"

namespace TestSupport {

// The voices, once the engine has named them; empty when it could not start
// (the error is then the voice's errorOccurred) or took longer than ms.
inline ISpeechObjectTokens listedVoices(TSpVoice& voice, int ms = 30000) {
  QSignalSpy errors(&voice, &TSpVoice::errorOccurred);
  voice.GetVoices();
  // Empty at the timeout: the caller's check of the list says so.
  [[maybe_unused]] const bool answered = QTest::qWaitFor([&] { return voice.voicesKnown() || !errors.isEmpty(); }, ms);
  return voice.GetVoices();
}

// Until nothing is left on the voice's current output (-1: no limit).
// Returns false at the timeout; throws std::runtime_error with the voice's
// message when a request failed.
inline bool waitUntilDone(TSpVoice& voice, int ms) {
  const bool done = QTest::qWaitFor([&] { return !voice.isBusy(); }, ms < 0 ? 24 * 3600 * 1000 : ms);
  if (voice.errorReason() != TSpVoice::ErrorReason::None) throw std::runtime_error(voice.errorString().toStdString());
  return done;
}

}  // namespace TestSupport
