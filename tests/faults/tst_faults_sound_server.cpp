// Speaking while the sound server goes away, and with no sound server at all:
// the speaking program must fail with one clear line, promptly, and leave no
// engine process behind. Every test runs its children against a PulseAudio
// server of its own; the caller's server is never touched.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "PrivateSoundServer.h"
#include "ProcessTable.h"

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
