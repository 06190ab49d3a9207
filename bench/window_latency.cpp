// How long the program's thread stays unanswering while a WAV export runs:
// a 10 ms timer on that thread (the window's thread in the program) notes
// the longest gap between its ticks from Speak until the file is complete
// on disk (Close included). Reads the text on standard input and repeats it
// until the export is at least the size asked for.
//   vexlora-bench-window-latency ENGINE OUT.wav MEGABYTES < text
// prints: "<file MB> MB in <s> s; longest gap <ms> ms; gaps over 50 ms: <n>"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "SpeechLib_TLB.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s ENGINE OUT.wav MEGABYTES < text\n", argv[0]);
    return 2;
  }
  QFile in;
  if (!in.open(stdin, QIODevice::ReadOnly)) return 2;
  const QString sample = QString::fromUtf8(in.readAll());
  const double megabytes = QString::fromLocal8Bit(argv[3]).toDouble();
  // 44.1 kHz 16-bit stereo: 176,400 bytes a second; Mandarin is read at
  // about four characters a second.
  const qsizetype characters = qsizetype(megabytes * 1e6 / 176400 * 4.2);
  QString text;
  while (text.size() < characters) text += sample;
  try {
    TSpVoice voice;
    voice.setEnginePath(QString::fromLocal8Bit(argv[1]));
    voice.GetVoices();  // the engine is up before the clock starts, as in the program
    TSpFileStream stream;
    stream.Format().setType(35);
    stream.Open(QString::fromLocal8Bit(argv[2]));
    voice.setAudioOutputStream(&stream);

    QElapsedTimer sinceTick;
    qint64 longest = 0;
    int overBound = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      const qint64 gap = sinceTick.restart();
      longest = std::max(longest, gap);
      if (gap > 50) ++overBound;
    });
    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    ticker.start();
    voice.Speak(text, SVSFlagsAsync);
    voice.WaitUntilDone(-1);
    stream.Close();
    // The last stretch (Close) shows only once the thread answers again.
    longest = std::max(longest, sinceTick.elapsed());
    if (sinceTick.elapsed() > 50) ++overBound;
    std::printf("%.0f MB in %.1f s; longest gap %lld ms; gaps over 50 ms: %d\n",
                QFileInfo(QString::fromLocal8Bit(argv[2])).size() / 1e6, clock.elapsed() / 1000.0,
                static_cast<long long>(longest), overBound);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "window_latency: %s\n", e.what());
    return 1;
  }
  return 0;
}
