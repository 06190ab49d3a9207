#include "EngineProcess.h"

#include <QElapsedTimer>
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
  connect(&process_, &QProcess::readyReadStandardError, this, &EngineProcess::readErrors);
}

EngineProcess::~EngineProcess() {
  process_.disconnect(this);
  kill();
}

void EngineProcess::start(int helloTimeoutMs) {
  process_.start(program_, {}, QIODevice::ReadWrite | QIODevice::Unbuffered);
  if (!process_.waitForStarted(helloTimeoutMs)) {
    throw std::runtime_error(startFailedMessage(program_, process_.errorString()).toStdString());
  }
  QElapsedTimer clock;
  clock.start();
  try {
    for (;;) {
      if (auto frame = parser_.next()) {
        if (frame->type != FrameType::Hello) throw EngineProtocol::ProtocolError("first frame is not Hello");
        voices_ = EngineProtocol::decodeHello(frame->payload).voices;
        break;
      }
      const qint64 left = helloTimeoutMs - clock.elapsed();
      if (left <= 0) {
        throw std::runtime_error(
            QStringLiteral("语音引擎 %1 在 %2 秒内没有应答").arg(program_).arg(helloTimeoutMs / 1000).toStdString());
      }
      if (!process_.waitForReadyRead(static_cast<int>(left))) {
        if (process_.state() == QProcess::NotRunning) {
          readErrors();
          throw std::runtime_error((kUnexpectedExit + lastWords(stderrTail_)).toStdString());
        }
        continue;
      }
      const QByteArray bytes = process_.readAllStandardOutput();
      parser_.feed(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
  } catch (const EngineProtocol::ProtocolError& e) {
    kill();
    throw std::runtime_error(QStringLiteral("语音引擎的应答无法识别：%1").arg(QString::fromUtf8(e.what())).toStdString());
  } catch (...) {
    kill();
    throw;
  }
  alive_ = true;
  connect(&process_, &QProcess::readyReadStandardOutput, this, &EngineProcess::readOutput);
  connect(&process_, &QProcess::finished, this, &EngineProcess::onFinished);
  if (process_.bytesAvailable() > 0 || parser_.buffered() > 0) readOutput();
}

void EngineProcess::send(const std::string& frame) {
  if (!alive_) return;
  process_.write(frame.data(), static_cast<qint64>(frame.size()));
}

void EngineProcess::kill() {
  alive_ = false;
  if (process_.state() != QProcess::NotRunning) {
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
    while (alive_) {
      std::optional<Frame> frame = parser_.next();
      if (!frame) break;
      emit frameReceived(*frame);
    }
  } catch (const EngineProtocol::ProtocolError& e) {
    fail(QStringLiteral("语音引擎的输出无法识别（%1）").arg(QString::fromUtf8(e.what())));
  }
}

void EngineProcess::readErrors() {
  stderrTail_ += process_.readAllStandardError();
  if (stderrTail_.size() > kStderrTailBytes) stderrTail_ = stderrTail_.right(kStderrTailBytes);
}

void EngineProcess::onFinished(int exitCode, QProcess::ExitStatus status) {
  if (!alive_) return;
  readOutput();
  readErrors();
  if (!alive_) return;
  fail(exitMessage(status, exitCode, stderrTail_));
}

void EngineProcess::fail(const QString& message) {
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
  return QStringLiteral("：") + text.section(QLatin1Char('\n'), -1);
}

}  // namespace Vexlora
