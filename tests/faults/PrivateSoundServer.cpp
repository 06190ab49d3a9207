/*
 * Runs a PulseAudio daemon inside a temporary folder by launching command-line tools and
 * signalling the daemon's process. Starting it reads the daemon's pid from the file it writes,
 * polls until it answers, then attaches a recorder; stopping, freezing and the running check act
 * on that stored pid, where 0 means no server. The tools and the recorder share one environment,
 * which is what leads them to this server.
 */
#include "PrivateSoundServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <stdexcept>

#include "ProcessTable.h"

namespace FaultsTest {

namespace {
// Bounds each tool run and each waiting loop on its own, not a whole start() or stop().
constexpr int kToolTimeoutMs = 10000;

[[noreturn]] void failStart(const QString& why) { throw std::runtime_error("private sound server: " + why.toStdString()); }
}  // namespace

bool PrivateSoundServer::isInstalled() {
  return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() &&
         !QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty() &&
         !QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty();
}

QProcessEnvironment PrivateSoundServer::environmentFor(const QString& runtimeDir) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // An inherited PULSE_SERVER would take precedence over the runtime folder and lead clients to
  // the caller's server.
  for (const char* name : {"PULSE_SERVER", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH", "PULSE_COOKIE", "PULSE_SINK"})
    env.remove(QString::fromLatin1(name));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
  // The cookie and state files go there too, not into the caller's home.
  env.insert(QStringLiteral("HOME"), runtimeDir);
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), runtimeDir + QStringLiteral("/config"));
  return env;
}

PrivateSoundServer::~PrivateSoundServer() {
  // SIGKILL also ends a server still frozen by SIGSTOP, which could not act on a polite request.
  if (isRunning()) stop(true);
  if (monitor_.state() != QProcess::NotRunning) {
    monitor_.kill();
    monitor_.waitForFinished(3000);
  }
}

QProcessEnvironment PrivateSoundServer::environment() const { return environmentFor(runtime_.path()); }

QString PrivateSoundServer::runPulseTool(const QString& program, const QStringList& args, int* exitCode) const {
  QProcess tool;
  tool.setProcessEnvironment(environment());
  // Merging stderr puts a tool's complaint into the returned text, which start() quotes in its
  // exceptions.
  tool.setProcessChannelMode(QProcess::MergedChannels);
  tool.start(program, args);
  const bool finished = tool.waitForFinished(kToolTimeoutMs);
  if (!finished) {
    tool.kill();
    tool.waitForFinished(3000);
  }
  // A timeout, a crash and a program that could not be launched all give -1, so callers need only
  // compare with 0.
  if (exitCode) *exitCode = finished && tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
  return QString::fromUtf8(tool.readAll());
}

void PrivateSoundServer::start() {
  if (!runtime_.isValid()) failStart(QStringLiteral("no temporary folder"));
  int code = 0;
  const QString log = runtime_.filePath(QStringLiteral("pulse.log"));
  // The launched process exits once the daemon is up, so its exit code reports the startup, but
  // the daemon's pid has to come from the pid file. With -n the default script is skipped and only
  // the modules named here are loaded.
  const QString out = runPulseTool(QStringLiteral("pulseaudio"),
                                   {QStringLiteral("--daemonize=yes"), QStringLiteral("--exit-idle-time=-1"),
                                    QStringLiteral("-n"), QStringLiteral("--load=module-native-protocol-unix"),
                                    QStringLiteral("--load=module-null-sink sink_name=") + kSink,
                                    QStringLiteral("--log-target=file:") + log},
                                   &code);
  if (code != 0) failStart(QStringLiteral("pulseaudio did not start: ") + out);
  QFile pidFile(runtime_.filePath(QStringLiteral("pulse/pid")));
  if (!pidFile.open(QIODevice::ReadOnly)) failStart(QStringLiteral("no pid file"));
  pid_ = static_cast<pid_t>(pidFile.readAll().trimmed().toInt());
  // toInt() gives 0 for empty or non-numeric text, so this catches an unreadable pid too.
  if (pid_ <= 0) failStart(QStringLiteral("bad pid file"));

  const QDeadlineTimer deadline(kToolTimeoutMs);
  for (;;) {
    runPulseTool(QStringLiteral("pactl"), {QStringLiteral("info")}, &code);
    if (code == 0) break;
    // Checked only between attempts: a pactl launched at 9.9 s can still use its own 10 s before
    // this throws.
    if (deadline.hasExpired()) failStart(QStringLiteral("the server does not answer"));
    QThread::msleep(50);
  }
  const QString answer = runPulseTool(QStringLiteral("pactl"), {QStringLiteral("set-default-sink"), kSink}, &code);
  if (code != 0) failStart(QStringLiteral("cannot choose the null sink: ") + answer);

  if (monitor_.state() != QProcess::NotRunning) {  // the reader of a server started before
    monitor_.kill();
    monitor_.waitForFinished(3000);
  }
  monitor_.setProcessEnvironment(environment());
  // Nothing here reads the recorded audio; without the null device it would pile up unread.
  monitor_.setStandardOutputFile(QProcess::nullDevice());
  monitor_.setStandardErrorFile(QProcess::nullDevice());
  monitor_.start(QStringLiteral("parec"), {QStringLiteral("--latency-msec=10"), QStringLiteral("-d"), kSink + QStringLiteral(".monitor")});
  if (!monitor_.waitForStarted(kToolTimeoutMs)) failStart(QStringLiteral("parec did not start"));
}

void PrivateSoundServer::stop(bool hard) {
  if (pid_ <= 0) return;
  if (hard) {
    ::kill(pid_, SIGKILL);
  } else {
    runPulseTool(QStringLiteral("pulseaudio"), {QStringLiteral("--kill")});
  }
  const QDeadlineTimer deadline(kToolTimeoutMs);
  while (TestSupport::isRunning(pid_) && !deadline.hasExpired()) QThread::msleep(20);
  if (TestSupport::isRunning(pid_)) ::kill(pid_, SIGKILL);
  pid_ = 0;
  // A killed server leaves its pid file behind, and where nobody reaps the
  // dead process that pid still answers kill(pid, 0): a new server would take
  // it for a running one.
  QFile::remove(runtime_.filePath(QStringLiteral("pulse/pid")));
}

void PrivateSoundServer::freeze(bool frozen) {
  // The guard matters because kill() with pid 0 signals the caller's whole process group, which
  // would freeze the test itself.
  if (pid_ > 0) ::kill(pid_, frozen ? SIGSTOP : SIGCONT);
}

bool PrivateSoundServer::isRunning() const { return pid_ > 0 && TestSupport::isRunning(pid_); }

int PrivateSoundServer::playingStreams() const {
  int code = 0;
  const QString list = runPulseTool(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")}, &code);
  // A failed query counts as no streams, so callers cannot tell a silent server from an
  // unreachable one.
  if (code != 0) return 0;
  // One line per stream; skipping empty parts makes "a\nb\n" count as 2, not 3.
  return static_cast<int>(list.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
}

}  // namespace FaultsTest
