// Faults of a neural voice through the speech service and the real engine,
// as an export meets them: the engine dies by a signal in the middle of a
// neural request, or a model needs more memory than the engine can get. The
// request fails with a message that says so, the next request gets a fresh
// engine, and both espeak-ng and the neural voice speak again. Also the
// loading of a large model as the service reports it.
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

#include "ProcessTable.h"
#include "SpeechLib_TLB.h"
#include "VoiceWaits.h"

namespace {

const QString kSentences = QStringLiteral("你好世界。我们是中国人！");

struct Outcome {
  bool finished = false;
  bool ok = false;
  QString failure;
};

bool runScript(const QStringList& arguments, QString* error) {
  QProcess process;
  process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(VEXLORA_TINY_VOICE_SCRIPT)} + arguments);
  const bool ok = process.waitForFinished(180000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  *error = QString::fromUtf8(process.readAllStandardError());
  return ok;
}

int indexOf(const ISpeechObjectTokens& tokens, const QString& id) {
  for (int i = 0; i < tokens.Count(); ++i)
    if (tokens.Item(i).Id() == id) return i;
  return -1;
}

// The voices, asked of the file channel's engine: the only engine the
// tests start, so the one they find running is the one rendering.
ISpeechObjectTokens voicesOf(TSpVoice& voice) {
  TSpFileStream stream;
  voice.setAudioOutputStream(&stream);
  const ISpeechObjectTokens tokens = TestSupport::listedVoices(voice);
  voice.setAudioOutputStream(nullptr);
  return tokens;
}

// A line "Name:   123 kB" of /proc/PID/status, in bytes.
qint64 statusBytes(pid_t pid, const QByteArray& name) {
  QFile file(QStringLiteral("/proc/%1/status").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (line.startsWith(name + ':')) return line.mid(name.size() + 1).trimmed().split(' ').first().toLongLong() * 1024;
  }
  return -1;
}

}  // namespace

class TestNeuralFaults : public QObject {
  Q_OBJECT

  QTemporaryDir data_;
  QString voices_;
  int exports_ = 0;

  // Exports text with a voice into a file of its own. During the export,
  // midway is called once the first words are rendered.
  Outcome exportWith(TSpVoice& voice, int index, const QString& text, const std::function<void()>& midway = {}) {
    TSpFileStream stream;
    stream.Format().setType(22);
    const QString path = data_.filePath(QStringLiteral("export-%1.wav").arg(++exports_));
    stream.Open(path);
    voice.setAudioOutputStream(&stream);
    voice.setVoice(TestSupport::listedVoices(voice).Item(index));
    QSignalSpy progress(&voice, &TSpVoice::exportProgress);
    QSignalSpy failed(&voice, &TSpVoice::exportFailed);
    QSignalSpy finished(&voice, &TSpVoice::exportFinished);
    const int number = voice.Speak(text, SVSFlagsAsync);
    Outcome outcome;
    if (midway) {
      if (!progress.wait(30000)) return outcome;
      midway();
    }
    outcome.finished = QTest::qWaitFor([&] { return !finished.isEmpty() && finished.last().at(0).toInt() == number; }, 60000);
    voice.setAudioOutputStream(nullptr);
    if (!outcome.finished) return outcome;
    outcome.ok = finished.last().at(1).toBool();
    if (!failed.isEmpty()) outcome.failure = failed.first().at(2).toString();
    if (outcome.ok && QFileInfo(path).size() <= 44) outcome.failure = QStringLiteral("empty file");
    if (!outcome.ok) stream.Discard();
    return outcome;
  }

  // Espeak-ng and the neural voice both speak, in an engine other than
  // `gone`.
  void bothSpeakAgain(TSpVoice& voice, pid_t gone) {
    const ISpeechObjectTokens tokens = voicesOf(voice);
    for (const QString& id : {QStringLiteral("mandarin"), QStringLiteral("neural:tiny-zh:0")}) {
      const Outcome again = exportWith(voice, indexOf(tokens, id), kSentences);
      QVERIFY2(again.ok && again.failure.isEmpty(), qPrintable(id + QStringLiteral(": ") + again.failure));
    }
    const QList<pid_t> engines = TestSupport::ownEngines();
    QCOMPARE(engines.size(), 1);
    QVERIFY(engines.first() != gone);
  }

 private slots:
  void initTestCase() {
    QVERIFY(data_.isValid());
    voices_ = data_.filePath(QStringLiteral("home/vexlora/voices"));
    QString error;
    QVERIFY2(runScript({voices_ + QStringLiteral("/tiny-zh")}, &error),
             qPrintable(QStringLiteral("make_tiny_voice.py (needs Debian's python3-onnx): ") + error));
    // 64 MB of weights: ONNX Runtime needs about twice that to load it.
    QVERIFY2(runScript({voices_ + QStringLiteral("/tiny-zh-big"), QStringLiteral("--weights-mb"), QStringLiteral("64")},
                       &error),
             qPrintable(error));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_.filePath(QStringLiteral("home"))));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(data_.filePath(QStringLiteral("no-system-voices"))));
    // A sanitized engine would report a SIGSEGV itself and exit with a
    // status: let the signal end it as it ends a normal build.
    const QByteArray asan = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "handle_segv=0");
  }

  // A crash inside the runtime (SIGSEGV), an abort (what an exception that
  // escapes sherpa-onnx ends in) and the kernel's out-of-memory killer
  // (SIGKILL) while a neural voice renders.
  void crashFailsTheRequestAndTheEngineRestarts_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("message");
    QTest::newRow("SIGSEGV") << int(SIGSEGV) << QStringLiteral("进程被信号终止：SIGSEGV，非法内存访问");
    QTest::newRow("SIGABRT") << int(SIGABRT) << QStringLiteral("进程被信号终止：SIGABRT，程序自行中止");
    QTest::newRow("SIGKILL") << int(SIGKILL) << QStringLiteral("进程被信号终止：SIGKILL，被强制结束，可能是内存不足");
  }
  void crashFailsTheRequestAndTheEngineRestarts() {
    QFETCH(int, signal);
    QFETCH(QString, message);
    TSpVoice voice;
    const int neural = indexOf(voicesOf(voice), QStringLiteral("neural:tiny-zh:0"));
    QVERIFY(neural >= 0);
    pid_t crashed = 0;
    const Outcome outcome = exportWith(voice, neural, kSentences.repeated(1000), [&] {
      const QList<pid_t> engines = TestSupport::ownEngines();
      QCOMPARE(engines.size(), 1);
      crashed = engines.first();
      QCOMPARE(::kill(crashed, signal), 0);
    });
    QVERIFY(crashed != 0);
    QVERIFY(outcome.finished);
    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.failure.startsWith(QStringLiteral("语音引擎意外退出")) && outcome.failure.contains(message),
             qPrintable(outcome.failure));
    QTRY_VERIFY_WITH_TIMEOUT(TestSupport::ownEngines().isEmpty(), 5000);
    bothSpeakAgain(voice, crashed);
  }

  // The engine may use little more memory than it has (its address space
  // limit is lowered while it runs, as ulimit -v sets it): the large model
  // is refused before the runtime tries, and says how much it needs.
  void modelLargerThanTheMemoryLeft() {
    TSpVoice voice;
    const ISpeechObjectTokens tokens = voicesOf(voice);
    const int big = indexOf(tokens, QStringLiteral("neural:tiny-zh-big:0"));
    QVERIFY(big >= 0);
    // A neural voice used first: the runtime library is in memory already.
    QVERIFY(exportWith(voice, indexOf(tokens, QStringLiteral("neural:tiny-zh:0")), kSentences).ok);
    const QList<pid_t> engines = TestSupport::ownEngines();
    QCOMPARE(engines.size(), 1);
    const pid_t limited = engines.first();
    const qint64 used = statusBytes(limited, "VmSize");
    QVERIFY(used > 0);
    const rlimit limit{rlim_t(used + (96 << 20)), rlim_t(used + (96 << 20))};
    QCOMPARE(::prlimit(limited, RLIMIT_AS, &limit, nullptr), 0);

    const Outcome refused = exportWith(voice, big, kSentences);
    QVERIFY(refused.finished);
    QVERIFY(!refused.ok);
    QVERIFY2(refused.failure.startsWith(QStringLiteral("语音模型“tiny-zh-big”无法载入：它需要的内存超过了语音引擎可用的内存（约需 ")) &&
                 refused.failure.contains(QStringLiteral("ulimit -v")),
             qPrintable(refused.failure));
    bothSpeakAgain(voice, limited);
    // Without the limit the same model loads and speaks.
    const Outcome loaded = exportWith(voice, big, kSentences);
    QVERIFY2(loaded.ok, qPrintable(loaded.failure));
  }

  // The first request of a voice whose model takes a while to load: the
  // service says so with the voice's name, the event loop keeps running
  // meanwhile, and the loading is over before the first words come.
  void loadingIsReportedWithoutBlocking() {
    TSpVoice voice;
    const int big = indexOf(voicesOf(voice), QStringLiteral("neural:tiny-zh-big:0"));
    QVERIFY(big >= 0);
    QSignalSpy loading(&voice, &TSpVoice::voiceLoading);
    QSignalSpy loaded(&voice, &TSpVoice::voiceLoaded);
    QSignalSpy progress(&voice, &TSpVoice::exportProgress);
    QElapsedTimer clock;
    qint64 loadingAt = -1, loadedAt = -1, longestGap = 0, last = 0;
    int ticksWhileLoading = 0;
    qsizetype wordsBeforeLoaded = -1;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] {
      const qint64 now = clock.elapsed();
      longestGap = std::max(longestGap, now - last);
      last = now;
      if (!loading.isEmpty() && loaded.isEmpty()) ++ticksWhileLoading;
    });
    connect(&voice, &TSpVoice::voiceLoading, this, [&] { loadingAt = clock.elapsed(); });
    connect(&voice, &TSpVoice::voiceLoaded, this, [&] {
      loadedAt = clock.elapsed();
      wordsBeforeLoaded = progress.size();
    });
    clock.start();
    ticker.start(10);
    const Outcome outcome = exportWith(voice, big, kSentences);
    ticker.stop();
    QVERIFY2(outcome.ok, qPrintable(outcome.failure));
    QCOMPARE(loading.size(), 1);
    QCOMPARE(loading.first().at(1).toString(), QStringLiteral("中文 (VITS，tiny-zh-big)"));
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded.first().at(0), loading.first().at(0));
    QCOMPARE(wordsBeforeLoaded, 0);  // no words before the model is there
    QVERIFY(ticksWhileLoading > 0);
    qInfo("model of %lld MB loaded in %lld ms; the event loop's longest gap meanwhile %lld ms, %d ticks of 10 ms",
          QFileInfo(voices_ + QStringLiteral("/tiny-zh-big/model.onnx")).size() >> 20, loadedAt - loadingAt,
          longestGap, ticksWhileLoading);
    // Loaded once: the next request says nothing of loading.
    QVERIFY(exportWith(voice, big, kSentences).ok);
    QCOMPARE(loading.size(), 1);
  }
};

QTEST_GUILESS_MAIN(TestNeuralFaults)
#include "tst_neural_faults.moc"
