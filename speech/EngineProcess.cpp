/*
 * Runs the speech engine as a child process and turns its standard output into frames for the
 * owner. start() returns without waiting; the state goes from Idle to Starting, to Ready once a
 * Hello frame has arrived, and finally to Dead. Timeouts, exits and unreadable output all meet in
 * fail(), which records the message, kills the process and then emits failed(). waitForReady() is
 * for callers that must block until the outcome is known.
 */
#include "EngineProcess.h"

#include <QDeadlineTimer>
#include <stdexcept>

namespace Vexlora {

using EngineProtocol::Frame;
using EngineProtocol::FrameType;

namespace {
constexpr qsizetype kStderrTailBytes = 2000;
const QString kUnexpectedExit = QStringLiteral("语音引擎意外退出");
}  // namespace

EngineProcess::EngineProcess(QString program, QObject* parent) : QObject(parent), program_(std::move(program)) {
  process_.setProcessChannelMode(QProcess::SeparateChannels);
  helloTimer_.setSingleShot(true);
  connect(&process_, &QProcess::readyReadStandardError, this, &EngineProcess::readErrors);
  connect(&process_, &QProcess::readyReadStandardOutput, this, &EngineProcess::readOutput);
  connect(&process_, &QProcess::finished, this, &EngineProcess::onFinished);
  connect(&process_, &QProcess::errorOccurred, this, &EngineProcess::onProcessError);
  connect(&helloTimer_, &QTimer::timeout, this, &EngineProcess::onHelloTimeout);
}

void EngineProcess::onHelloTimeout() {
  fail(QStringLiteral("语音引擎 %1 在 %2 秒内没有应答").arg(program_).arg(helloTimeoutMs_ / 1000));
}

EngineProcess::~EngineProcess() {
  process_.disconnect(this);
  kill();
}

void EngineProcess::start(int helloTimeoutMs) {
  // An object starts one process in its life: once it has left Idle, further calls do nothing.
  if (state_ != State::Idle) return;
  state_ = State::Starting;
  helloTimeoutMs_ = helloTimeoutMs;
  helloTimer_.start(helloTimeoutMs);
  process_.start(program_, {}, QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void EngineProcess::waitForReady() {
  // The blocking waits below run no event loop, so helloTimer_ cannot fire during them. Its
  // remaining time becomes the deadline: 1200 ms into a 5000 ms timeout, 3800 ms are left.
  const QDeadlineTimer deadline(helloTimer_.isActive() ? helloTimer_.remainingTime() : 0);
  while (state_ == State::Starting) {
    if (deadline.hasExpired()) {
      onHelloTimeout();
      break;
    }
    if (process_.state() == QProcess::Starting) {
      process_.waitForStarted(int(deadline.remainingTime()));
    } else if (!process_.waitForReadyRead(int(deadline.remainingTime())) && process_.state() == QProcess::NotRunning) {
      // waitForReadyRead has reported the exit through finished().
      break;
    }
  }
  if (state_ != State::Ready) throw std::runtime_error(failure_.toStdString());
}

void EngineProcess::send(const std::string& frame) {
  if (state_ != State::Starting && state_ != State::Ready) return;
  process_.write(frame.data(), static_cast<qint64>(frame.size()));
}

void EngineProcess::kill() {
  // A message already set by fail() is kept; a direct kill() leaves the general one for
  // waitForReady() to throw.
  if (state_ != State::Dead && failure_.isEmpty()) failure_ = kUnexpectedExit;
  state_ = State::Dead;
  helloTimer_.stop();
  if (process_.state() != QProcess::NotRunning) {
    // Disconnected first, so the exit forced here does not come back through onFinished().
    process_.disconnect(this);
    process_.kill();
    process_.waitForFinished(3000);
  }
}

void EngineProcess::readOutput() {
  const QByteArray bytes = process_.readAllStandardOutput();
  parser_.feed(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  try {
    // The owner may kill this process while it handles a frame.
    while (state_ == State::Starting || state_ == State::Ready) {
      std::optional<Frame> frame = parser_.next();
      if (!frame) break;
      if (state_ == State::Starting) {
        if (frame->type != FrameType::Hello) throw EngineProtocol::ProtocolError("first frame is not Hello");
        voices_ = EngineProtocol::decodeHello(frame->payload).voices;
        // State and timer are settled before the signal, so a slot on ready() may already send or
        // kill.
        state_ = State::Ready;
        helloTimer_.stop();
        emit ready();
        continue;
      }
      emit frameReceived(*frame);
    }
  } catch (const EngineProtocol::ProtocolError& e) {
    const QString what = QString::fromUtf8(e.what());
    fail(state_ == State::Starting ? QStringLiteral("语音引擎的应答无法识别：%1").arg(what)
                                   : QStringLiteral("语音引擎的输出无法识别（%1）").arg(what));
  }
}

void EngineProcess::readErrors() {
  stderrTail_ += process_.readAllStandardError();
  // Only the newest bytes stay: 1900 held plus 300 new drops the oldest 200.
  if (stderrTail_.size() > kStderrTailBytes) stderrTail_ = stderrTail_.right(kStderrTailBytes);
}

void EngineProcess::onFinished(int exitCode, QProcess::ExitStatus status) {
  if (state_ == State::Dead || state_ == State::Idle) return;
  // Frames still in the pipe are delivered before the exit is reported. Handling them can end in
  // kill() or fail(), hence the second check for Dead.
  readOutput();
  readErrors();
  if (state_ == State::Dead) return;
  fail(exitMessage(status, exitCode, stderrTail_));
}

void EngineProcess::onProcessError(QProcess::ProcessError error) {
  // Other errors, such as a crash, are left to finished(), which Qt does not emit when the start
  // itself fails.
  if (error != QProcess::FailedToStart || state_ != State::Starting) return;
  fail(startFailedMessage(program_, process_.errorString()));
}

void EngineProcess::fail(const QString& message) {
  if (state_ == State::Dead) return;
  failure_ = message;
  // The state is Dead before failed() goes out, so a second failure raised by a slot is ignored.
  kill();
  emit failed(message);
}

QString EngineProcess::startFailedMessage(const QString& program, const QString& reason) {
  return QStringLiteral("无法启动语音引擎 %1：%2").arg(program, reason);
}

QString EngineProcess::exitMessage(QProcess::ExitStatus status, int exitCode, const QByteArray& stderrText) {
  const QString detail = lastWords(stderrText);
  const QString how = status == QProcess::CrashExit ? QStringLiteral("（进程崩溃%1）").arg(detail)
                                                    : QStringLiteral("（退出码 %1%2）").arg(exitCode).arg(detail);
  return kUnexpectedExit + how;
}

// The engine's last words on stderr, if any.
QString EngineProcess::lastWords(const QByteArray& stderrText) {
  const QString text = QString::fromUtf8(stderrText).trimmed();
  if (text.isEmpty()) return {};
  // Trimming came first, so a final newline does not yield an empty last line: "a\nb\n" gives
  // "：b".
  return QStringLiteral("：") + text.section(QLatin1Char('\n'), -1);
}

}  // namespace Vexlora
