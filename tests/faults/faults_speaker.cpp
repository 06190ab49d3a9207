// faults-speaker: reads a long text aloud through TSpVoice and reports on
// stdout what happens, for tests that take the sound server away.
//   stdout: "started" when the speech is heard, "paused" after --pause took
//           effect, "done" when everything played; after a failure
//           "again: <message>" or "again: accepted" for a second Speak, or
//           with --retry "recovered" once a short text could be spoken again
//           (tried for 30 s). With --idle it speaks a short text, says
//           "idle", waits 3 s (the test takes the server away and brings it
//           back meanwhile), then speaks until it works: "recovered"; every
//           error the voice reports on its own comes as "error: <message>".
//   stderr: one line with the failure's message.
//   exit:   0 when the text played (or, with --idle, speaking worked again
//           without an error of its own), 3 when speaking failed, 4 when it
//           failed and speaking worked again after --retry, 5 when --idle
//           recovered but the voice reported an error while nothing played.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>
#include <QStringList>
#include <cstdio>
#include <exception>

#include "SpeechLib_TLB.h"
#include "VoiceWaits.h"

namespace {

void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

// Speaks a short text every half second until it plays to its end.
bool speakAgainUntilItWorks(TSpVoice& voice) {
  const QDeadlineTimer deadline(30000);
  while (!deadline.hasExpired()) {
    try {
      voice.Speak(QStringLiteral("中国人"), SVSFPurgeBeforeSpeak);
      if (TestSupport::waitUntilDone(voice, 20000)) return true;
    } catch (const std::exception&) {
    }
    // A person tries again now and then; so does this.
    QTest::qWait(500);
  }
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  // As in vexlora-say: the failure is reported once, not also by Qt's warnings.
  QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false"));
  const bool pause = QCoreApplication::arguments().contains(QStringLiteral("--pause"));
  const bool retry = QCoreApplication::arguments().contains(QStringLiteral("--retry"));
  const QString text = QStringLiteral("今天天气很好，我们一起去公园散步。").repeated(40);
  TSpVoice voice;
  if (QCoreApplication::arguments().contains(QStringLiteral("--idle"))) {
    bool reported = false;
    QObject::connect(&voice, &TSpVoice::errorOccurred, [&](TSpVoice::ErrorReason, const QString& message) {
      reported = true;
      std::printf("error: %s\n", qPrintable(message));
      std::fflush(stdout);
    });
    try {
      voice.Speak(QStringLiteral("中国人"), SVSFlagsAsync);
      if (!TestSupport::waitUntilDone(voice, 20000)) return 3;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "faults-speaker: %s\n", e.what());
      return 3;
    }
    say("idle");
    // The test takes the server away and brings it back meanwhile.
    QTest::qWait(3000);
    if (!speakAgainUntilItWorks(voice)) return 3;
    say("recovered");
    return reported ? 5 : 0;
  }
  QObject::connect(&voice, &TSpVoice::StartStream, [&](int) {
    say("started");
    if (!pause) return;
    voice.Pause();
    say("paused");
  });
  try {
    voice.Speak(text, SVSFlagsAsync);
    TestSupport::waitUntilDone(voice, -1);
    say("done");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "faults-speaker: %s\n", e.what());
  }
  if (retry) {
    if (!speakAgainUntilItWorks(voice)) return 3;
    say("recovered");
    return 4;
  }
  // Speaking again fails too, by errorOccurred, once the device cannot be
  // opened.
  QSignalSpy errors(&voice, &TSpVoice::errorOccurred);
  try {
    voice.Speak(QStringLiteral("中国人"), SVSFlagsAsync);
    if (errors.wait(10000)) std::printf("again: %s\n", qPrintable(errors.at(0).at(1).toString()));
    else say("again: accepted");
  } catch (const std::exception& e) {
    std::printf("again: threw %s\n", e.what());
  }
  return 3;
}
