// Waiting in a benchmark for what a voice tells by its signals, in an event
// loop as the program's own, with a deadline. QTest::qWaitFor would do for a
// test, but it naps 10 ms between looks, and a benchmark of latency would
// measure its naps: every queued step of a reading waits for the next look.
#pragma once

#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <stdexcept>

#include "SpeechLib_TLB.h"

namespace BenchWaits {

// Runs the event loop until done() holds, asked after each signal of the
// voice that may change it; false at the deadline.
template <typename Done>
bool until(TSpVoice& voice, Done done, int ms) {
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  // Asked once the signal's handling is over, not inside it.
  const auto look = [&loop] { loop.quit(); };
  QObject::connect(&voice, &TSpVoice::voicesChanged, &loop, look, Qt::QueuedConnection);
  QObject::connect(&voice, &TSpVoice::stateChanged, &loop, look, Qt::QueuedConnection);
  QObject::connect(&voice, &TSpVoice::errorOccurred, &loop, look, Qt::QueuedConnection);
  deadline.start(ms);
  while (!done() && deadline.isActive()) loop.exec();
  return done();
}

// The voices, once the engine has named them; throws with the voice's
// message when it could not start.
inline ISpeechObjectTokens listedVoices(TSpVoice& voice, int ms = 30000) {
  QString failure;
  const QMetaObject::Connection told = QObject::connect(
      &voice, &TSpVoice::errorOccurred, [&failure](TSpVoice::ErrorReason, const QString& message) { failure = message; });
  voice.GetVoices();  // starts the engine
  until(voice, [&] { return voice.voicesKnown() || !failure.isEmpty(); }, ms);
  QObject::disconnect(told);
  if (!voice.voicesKnown()) throw std::runtime_error(failure.isEmpty() ? "no voices within the deadline" : failure.toStdString());
  return voice.GetVoices();
}

// Until nothing is left on the voice's output; throws with the voice's
// message when a request failed, or at the deadline.
inline void untilDone(TSpVoice& voice, int ms) {
  if (!until(voice, [&] { return !voice.isBusy(); }, ms)) throw std::runtime_error("no end within the deadline");
  if (voice.errorReason() != TSpVoice::ErrorReason::None) throw std::runtime_error(voice.errorString().toStdString());
}

}  // namespace BenchWaits
