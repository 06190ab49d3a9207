// faults-speaker: reads a long text aloud through TSpVoice and reports on
// stdout what happens, for tests that take the sound server away.
//   stdout: "started" when the speech is heard, "paused" after --pause took
//           effect, "done" when everything played; after a failure
//           "again: <message>" or "again: accepted" for a second Speak.
//   stderr: one line with the failure's message.
//   exit:   0 when the text played, 3 when speaking failed.
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QStringList>
#include <cstdio>
#include <exception>

#include "SpeechLib_TLB.h"

namespace {

void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  // As in vexlora-say: the failure is reported once, not also by Qt's warnings.
  QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false"));
  const bool pause = QCoreApplication::arguments().contains(QStringLiteral("--pause"));
  const QString text = QStringLiteral("今天天气很好，我们一起去公园散步。").repeated(40);
  TSpVoice voice;
  QObject::connect(&voice, &TSpVoice::StartStream, [&](int) {
    say("started");
    if (!pause) return;
    voice.Pause();
    say("paused");
  });
  try {
    voice.Speak(text, SVSFlagsAsync);
    voice.WaitUntilDone(-1);
    say("done");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "faults-speaker: %s\n", e.what());
  }
  try {
    voice.Speak(QStringLiteral("中国人"), SVSFlagsAsync);
    say("again: accepted");
  } catch (const std::exception& e) {
    std::printf("again: %s\n", e.what());
  }
  return 3;
}
