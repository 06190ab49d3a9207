// How long the program's thread stays unanswering while a WAV export runs:
// a 10 ms timer on that thread (the window's thread in the program) notes
// the longest gap between its ticks from Speak until the file is complete
// on disk (Close included). Reads the text on standard input and repeats it
// until the export is at least the size asked for.
//   vexlora-bench-window-latency ENGINE OUT.wav MEGABYTES < text
// or, the same while reading aloud on the sound device for SECONDS:
//   vexlora-bench-window-latency ENGINE --device SECONDS < text
// prints: "<file MB> MB in <s> s; longest gap <ms> ms (<ms> ms of it waiting
// for a CPU); gaps over 50 ms: <n>; longest gap less its wait for a CPU <ms> ms"
// The last figure is the program's own share where other programs load the
// machine.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "SpeechLib_TLB.h"
#include "VoiceWaits.h"

namespace {
// The calling thread's time spent runnable but not running, in ms (0 where
// the kernel does not tell).
qint64 runQueueDelayMs() {
  QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = stat.readAll().split(' ');
  return fields.size() >= 2 ? fields.at(1).toLongLong() / 1000000 : 0;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s ENGINE OUT.wav MEGABYTES < text\n       %s ENGINE --device SECONDS < text\n",
                 argv[0], argv[0]);
    return 2;
  }
  QFile in;
  if (!in.open(stdin, QIODevice::ReadOnly)) return 2;
  const QString sample = QString::fromUtf8(in.readAll());
  const bool aloud = QString::fromLocal8Bit(argv[2]) == QStringLiteral("--device");
  const double seconds = QString::fromLocal8Bit(argv[3]).toDouble();
  // Reading aloud is stopped after `seconds`: ten minutes of text is plenty.
  const double megabytes = aloud ? 600 * 176400 / 1e6 : seconds;
  // 44.1 kHz 16-bit stereo: 176,400 bytes a second; Mandarin is read at
  // about four characters a second.
  const qsizetype characters = qsizetype(megabytes * 1e6 / 176400 * 4.2);
  QString text;
  while (text.size() < characters) text += sample;
  try {
    TSpVoice voice;
    voice.setEnginePath(QString::fromLocal8Bit(argv[1]));
    TestSupport::listedVoices(voice);  // the engine is up before the clock starts, as in the program
    TSpFileStream stream;
    if (!aloud) {
      stream.Format().setType(35);
      stream.Open(QString::fromLocal8Bit(argv[2]));
      voice.setAudioOutputStream(&stream);
    }

    QElapsedTimer sinceTick;
    qint64 longest = 0;
    int overBound = 0;
    // Of the longest gap, how long the thread waited for a CPU (the
    // kernel's run-queue delay): on a busy machine a gap may be the
    // scheduler's, not the program's.
    qint64 waitedAtTick = runQueueDelayMs();
    qint64 longestWaited = 0;
    qint64 longestOwn = 0;  // the longest gap less its wait for a CPU
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      const qint64 gap = sinceTick.restart();
      const qint64 waited = runQueueDelayMs();
      if (gap > longest) longestWaited = waited - waitedAtTick;
      longestOwn = std::max(longestOwn, gap - (waited - waitedAtTick));
      waitedAtTick = waited;
      longest = std::max(longest, gap);
      if (gap > 50) ++overBound;
    });
    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    ticker.start();
    // Followed as the window follows an export: by the voice's signals in
    // the thread's own event loop, then Close (which has nothing left to do
    // once the export has completed the file).
    QString failure;
    QObject::connect(&voice, &TSpVoice::exportFailed, [&](int, TSpVoice::ErrorReason, const QString& message) {
      if (failure.isEmpty()) failure = message;
    });
    QObject::connect(&voice, &TSpVoice::exportFinished, &app, &QCoreApplication::quit);
    QObject::connect(&voice, &TSpVoice::errorOccurred, [&](TSpVoice::ErrorReason, const QString& message) {
      if (failure.isEmpty()) failure = message;
      app.quit();
    });
    if (aloud) QTimer::singleShot(int(seconds * 1000), &app, &QCoreApplication::quit);
    voice.Speak(text, SVSFlagsAsync);
    app.exec();
    if (!failure.isEmpty()) throw std::runtime_error(failure.toStdString());
    if (aloud) voice.Speak(QString(), SVSFPurgeBeforeSpeak);
    else stream.Close();
    // A last stretch without a tick shows only once the thread answers again.
    const qint64 last = sinceTick.elapsed(), lastWaited = runQueueDelayMs() - waitedAtTick;
    if (last > longest) longestWaited = lastWaited;
    longestOwn = std::max(longestOwn, last - lastWaited);
    longest = std::max(longest, last);
    if (last > 50) ++overBound;
    const QByteArray what = aloud ? QByteArrayLiteral("read aloud")
                                  : QByteArray::number(QFileInfo(QString::fromLocal8Bit(argv[2])).size() / 1e6, 'f', 0) + " MB";
    std::printf("%s in %.1f s; longest gap %lld ms (%lld ms of it waiting for a CPU); gaps over 50 ms: %d; "
                "longest gap less its wait for a CPU %lld ms\n",
                what.constData(), clock.elapsed() / 1000.0,
                static_cast<long long>(longest), static_cast<long long>(longestWaited), overBound,
                static_cast<long long>(longestOwn));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "window_latency: %s\n", e.what());
    return 1;
  }
  return 0;
}
