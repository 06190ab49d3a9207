// Speaking while the sound server goes away, and with no sound server at all:
// the speaking program must fail with one clear line, promptly, and leave no
// engine process behind. Every test runs its children against a PulseAudio
// server of its own; the caller's server is never touched.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <optional>
#include <vector>

#include "PrivateSoundServer.h"
#include "ProcessTable.h"
#include "SpeechLib_TLB.h"
#include "VoiceWaits.h"

using FaultsTest::PrivateSoundServer;

namespace {

// How long a child may take to give up once the server is gone.
constexpr int kGiveUpMs = 15000;
const QByteArray kLongText = QStringLiteral("今天天气很好，我们一起去公园散步。").repeated(40).toUtf8();

struct Outcome {
  bool finished = false;
  QProcess::ExitStatus status = QProcess::CrashExit;
  int exitCode = -1;
  QString out;
  QString err;
  QSet<pid_t> engines;  // every vexlora-engine the child was seen to run
};

QString program(const QString& name) { return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name; }

// Runs program; once ready() holds, calls strike() once; then waits at most
// kGiveUpMs for the child to end (it is killed after that).
Outcome runChild(const QString& name, const QStringList& args, const QProcessEnvironment& env,
                 const std::function<bool(const QString& out)>& ready, const std::function<void()>& strike) {
  Outcome outcome;
  QProcess child;
  child.setProcessEnvironment(env);
  child.start(program(name), args);
  if (!child.waitForStarted(10000)) return outcome;
  child.write(kLongText);
  child.closeWriteChannel();
  QDeadlineTimer deadline(60000);  // until ready, then kGiveUpMs after the strike
  bool struck = false;
  while (child.state() != QProcess::NotRunning && !deadline.hasExpired()) {
    for (pid_t pid : TestSupport::childrenNamed(static_cast<pid_t>(child.processId()), "vexlora-engine")) outcome.engines << pid;
    outcome.out += QString::fromUtf8(child.readAllStandardOutput());
    if (!struck && ready(outcome.out)) {
      strike();
      struck = true;
      deadline = QDeadlineTimer(kGiveUpMs);
    }
    child.waitForFinished(50);
  }
  outcome.finished = child.state() == QProcess::NotRunning;
  if (!outcome.finished) {
    child.kill();
    child.waitForFinished(5000);
  }
  outcome.status = child.exitStatus();
  outcome.exitCode = child.exitCode();
  outcome.out += QString::fromUtf8(child.readAllStandardOutput());
  outcome.err = QString::fromUtf8(child.readAllStandardError());
  return outcome;
}

// The checks every failed run must pass.
void verifyCleanFailure(const Outcome& run, const QString& expected) {
  QVERIFY2(run.finished, qPrintable(QStringLiteral("still running %1 s after the fault; stdout: %2").arg(kGiveUpMs / 1000).arg(run.out)));
  QCOMPARE(run.status, QProcess::NormalExit);
  QVERIFY2(run.exitCode != 0, qPrintable(run.out));
  QVERIFY2(run.err.endsWith(QLatin1Char('\n')) && run.err.count(QLatin1Char('\n')) == 1, qPrintable(run.err));
  QVERIFY2(run.err.contains(expected), qPrintable(run.err));
  for (pid_t pid : run.engines) QVERIFY2(!TestSupport::isRunning(pid), qPrintable(QStringLiteral("engine %1 outlived its program").arg(pid)));
}

// Starts server; the message of a failure, empty on success.
QString startServer(PrivateSoundServer& server) {
  try {
    server.start();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
  return {};
}

// Points this process's own sound server clients at another server while
// it lives, and puts the variables back after.
class ClientEnvironment {
 public:
  explicit ClientEnvironment(const QProcessEnvironment& env) {
    for (const char* name : {"XDG_RUNTIME_DIR", "HOME", "XDG_CONFIG_HOME", "PULSE_SERVER", "PULSE_RUNTIME_PATH",
                             "PULSE_STATE_PATH", "PULSE_COOKIE", "PULSE_SINK"}) {
      saved_.push_back({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
      const QString key = QString::fromLatin1(name);
      if (env.contains(key)) qputenv(name, env.value(key).toLocal8Bit());
      else qunsetenv(name);
    }
  }
  ~ClientEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) qputenv(name, *value);
      else qunsetenv(name);
    }
  }
  ClientEnvironment(const ClientEnvironment&) = delete;
  ClientEnvironment& operator=(const ClientEnvironment&) = delete;

 private:
  std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

// The longest the thread's event loop went without running a timer that
// asks every few milliseconds: how long a window on this thread would not
// have answered.
class EventLoopGap : public QObject {
 public:
  EventLoopGap() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(2);
    connect(&timer_, &QTimer::timeout, this, [this] {
      largest_ = std::max(largest_, sinceLast_.restart());
    });
    sinceLast_.start();
    timer_.start();
  }
  qint64 largest() const { return largest_; }

 private:
  QTimer timer_;
  QElapsedTimer sinceLast_;
  qint64 largest_ = 0;
};

}  // namespace

class TestFaultsSoundServer : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (!PrivateSoundServer::isInstalled()) QSKIP("pulseaudio, pactl or parec is not installed");
  }

  void serverGoneWhileSpeaking_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("hard");
    QTest::newRow("vexlora-say, server stopped") << "vexlora-say" << QStringList{} << false;
    QTest::newRow("vexlora-say, server killed") << "vexlora-say" << QStringList{} << true;
    QTest::newRow("voice, server stopped") << "faults-speaker" << QStringList{} << false;
    QTest::newRow("paused voice, server killed") << "faults-speaker" << QStringList{QStringLiteral("--pause")} << true;
  }

  void serverGoneWhileSpeaking() {
    QFETCH(QString, name);
    QFETCH(QStringList, args);
    QFETCH(bool, hard);
    PrivateSoundServer server;
    QCOMPARE(startServer(server), QString());
    const bool paused = args.contains(QStringLiteral("--pause"));
    QDeadlineTimer playing(QDeadlineTimer::Forever);  // runs from the moment the stream shows up on the server
    const Outcome run = runChild(
        name, args, server.environment(),
        [&](const QString& out) {
          if (paused && !out.contains(QStringLiteral("paused"))) return false;
          if (playing.isForever()) {
            if (server.playingStreams() > 0) playing = QDeadlineTimer(400);
            return false;
          }
          return playing.hasExpired();  // well into the text
        },
        [&] { server.stop(hard); });
    QVERIFY2(!playing.isForever(), "the speech never reached the server");
    verifyCleanFailure(run, QStringLiteral("音频设备"));
    QVERIFY(!run.engines.isEmpty());
    QVERIFY2(!run.out.contains(QStringLiteral("done")), qPrintable(run.out));
    if (name == QLatin1String("faults-speaker")) {
      // Speaking again fails at once with a clear message, and does not pretend to work.
      QVERIFY2(run.out.contains(QStringLiteral("again: 无法打开音频设备")), qPrintable(run.out));
    }
  }

  void voiceRecoversWhenServerReturns_data() {
    QTest::addColumn<int>("outageMs");
    QTest::newRow("restarted at once") << 0;
    QTest::newRow("back after 8 s") << 8000;
  }

  void voiceRecoversWhenServerReturns() {
    QFETCH(int, outageMs);
    PrivateSoundServer server;
    QCOMPARE(startServer(server), QString());
    QDeadlineTimer playing(QDeadlineTimer::Forever);
    QString restartError;
    const Outcome run = runChild(
        QStringLiteral("faults-speaker"), {QStringLiteral("--retry")}, server.environment(),
        [&](const QString&) {
          if (playing.isForever()) {
            if (server.playingStreams() > 0) playing = QDeadlineTimer(400);
            return false;
          }
          return playing.hasExpired();
        },
        [&] {
          // A sound server restarted at once, as a session manager does, or
          // one the user starts again a while later.
          server.stop(true);
          QTest::qWait(outageMs);
          restartError = startServer(server);
        });
    QCOMPARE(restartError, QString());
    QVERIFY2(run.finished, qPrintable(run.out));
    QVERIFY2(run.err.contains(QStringLiteral("音频设备")), qPrintable(run.err));
    QVERIFY2(run.out.contains(QStringLiteral("recovered")), qPrintable(run.out + run.err));
    QCOMPARE(run.exitCode, 4);
  }

  // The sound server goes away and comes back while nothing plays: nothing
  // of the user's failed, so no error is reported, and speech works again.
  void serverRestartedWhileIdleIsNoError() {
    PrivateSoundServer server;
    QCOMPARE(startServer(server), QString());
    QString restartError;
    const Outcome run = runChild(
        QStringLiteral("faults-speaker"), {QStringLiteral("--idle")}, server.environment(),
        [](const QString& out) { return out.contains(QStringLiteral("idle")); },
        [&] {
          server.stop(true);
          restartError = startServer(server);
        });
    QCOMPARE(restartError, QString());
    QVERIFY2(run.finished, qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("recovered")), qPrintable(run.out + run.err));
    QVERIFY2(!run.out.contains(QStringLiteral("error:")), qPrintable(run.out));
    QCOMPARE(run.exitCode, 0);
  }

  // The sound server stops where it stands (SIGSTOP): its socket still takes
  // connections, but nothing answers. Whether a stream has to be opened (a
  // first reading) or the one left open from the last reading is written
  // into, the voice's thread (the window's) keeps answering, the reading
  // fails by errorOccurred within 5 s with a clear message, and once the
  // server goes on (SIGCONT) reading works again.
  void serverStoppedWithSigstop_data() {
    QTest::addColumn<bool>("playedBefore");
    QTest::newRow("stream to open") << false;
    QTest::newRow("stream left open") << true;
  }

  void serverStoppedWithSigstop() {
    QFETCH(bool, playedBefore);
    PrivateSoundServer server;
    QCOMPARE(startServer(server), QString());
    const ClientEnvironment client(server.environment());
    TSpVoice voice;
    QSignalSpy errors(&voice, &TSpVoice::errorOccurred);
    QVERIFY(TestSupport::listedVoices(voice).Count() > 0);
    if (playedBefore) {
      voice.Speak(QStringLiteral("中国人"), SVSFlagsAsync);
      QVERIFY(TestSupport::waitUntilDone(voice, 20000));
    }

    server.freeze(true);
    struct Thaw {
      PrivateSoundServer& server;
      ~Thaw() { server.freeze(false); }
    } thaw{server};
    const EventLoopGap gap;
    QElapsedTimer clock;
    clock.start();
    voice.Speak(QString::fromUtf8(kLongText), SVSFlagsAsync);
    QVERIFY(errors.wait(10000));
    const qint64 failedAfter = clock.elapsed();
    QCOMPARE(errors.at(0).at(0).value<TSpVoice::ErrorReason>(), TSpVoice::ErrorReason::AudioDevice);
    const QString message = errors.at(0).at(1).toString();
    QVERIFY2(message.contains(QStringLiteral("声音服务器没有响应")), qPrintable(message));
    qInfo("failed after %lld ms; the event loop stood still for at most %lld ms", failedAfter, gap.largest());
    QVERIFY2(failedAfter <= 5000, qPrintable(QStringLiteral("failed after %1 ms").arg(failedAfter)));
    // The window's goal is 50 ms, and it is met with room to spare (under
    // 10 ms as a rule); a thread on a machine busy with other work may wait
    // for a core for a few tens of milliseconds more, which is no fault of
    // the program's. A wait for the sound server would take seconds.
    QVERIFY2(gap.largest() < 100, qPrintable(QStringLiteral("the event loop stood still for %1 ms").arg(gap.largest())));
    // The engine still ends the request it was told to cancel.
    QTRY_VERIFY(!voice.isBusy());

    server.freeze(false);
    voice.Speak(QStringLiteral("中国人"), SVSFlagsAsync);
    QVERIFY(TestSupport::waitUntilDone(voice, 20000));
    QCOMPARE(errors.size(), 1);
  }

  void serverAbsentAtStart_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("vexlora-say") << "vexlora-say";
    QTest::newRow("voice") << "faults-speaker";
  }

  void serverAbsentAtStart() {
    QFETCH(QString, name);
    QTemporaryDir emptyRuntime;
    QVERIFY(emptyRuntime.isValid());
    const Outcome run = runChild(name, {}, PrivateSoundServer::environmentFor(emptyRuntime.path()),
                                 [](const QString&) { return true; }, [] {});
    verifyCleanFailure(run, QStringLiteral("无法打开音频设备"));
    QVERIFY(!run.out.contains(QStringLiteral("started")));
  }
};

QTEST_GUILESS_MAIN(TestFaultsSoundServer)
#include "tst_faults_sound_server.moc"
