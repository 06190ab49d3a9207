// Time from Speak to the first audio heard on the sound device, for a text
// given on standard input: prints milliseconds. The voice is connected
// first, as the program does at start. Arguments: the vexlora-engine to use,
// and optionally the index of the voice (default the first).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <cstdlib>

#include "LoopWaits.h"
#include "SpeechLib_TLB.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ENGINE [VOICE] < text\n", argv[0]);
    return 2;
  }
  QFile in;
  if (!in.open(stdin, QIODevice::ReadOnly)) return 2;
  const QString text = QString::fromUtf8(in.readAll());
  try {
    TSpVoice voice;
    voice.setEnginePath(QString::fromLocal8Bit(argv[1]));
    const ISpeechObjectTokens voices = BenchWaits::listedVoices(voice);  // connects: the engine is up before the clock starts
    if (argc > 2) voice.setVoice(voices.Item(std::atoi(argv[2])));
    QElapsedTimer clock;
    qint64 firstHeard = -1;
    QObject::connect(&voice, &TSpVoice::StartStream, [&](int) {
      firstHeard = clock.nsecsElapsed();
      voice.Speak(QString(), SVSFPurgeBeforeSpeak);
    });
    clock.start();
    voice.Speak(text, SVSFlagsAsync);
    BenchWaits::untilDone(voice, 30000);
    if (firstHeard < 0) return 1;
    std::printf("%.1f\n", firstHeard / 1e6);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "first_audio: %s\n", e.what());
    return 1;
  }
  return 0;
}
