#include "EngineCommand.h"

#include <QProcess>
#include <stdexcept>

#include "EngineProcess.h"

namespace Vexlora {

namespace {
// A mode's work is quick (a megabyte of text is read well under a second);
// allow for a slow machine and long texts before calling the engine hung.
constexpr int kBaseTimeoutMs = 10000;
constexpr int kTimeoutMsPerMegabyte = 10000;

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }
}  // namespace

QByteArray EngineCommand::run(const QString& enginePath, const QStringList& arguments, const QByteArray& input) {
  QProcess engine;
  engine.start(enginePath, arguments);
  if (!engine.waitForStarted(kBaseTimeoutMs)) {
    fail(EngineProcess::startFailedMessage(enginePath, engine.errorString()));
  }
  engine.write(input);
  engine.closeWriteChannel();
  const int timeoutMs = kBaseTimeoutMs + static_cast<int>(input.size() / (1 << 20)) * kTimeoutMsPerMegabyte;
  if (!engine.waitForFinished(timeoutMs)) {
    engine.kill();
    engine.waitForFinished(3000);
    fail(QStringLiteral("语音引擎无响应"));
  }
  if (engine.exitStatus() == QProcess::CrashExit || engine.exitCode() != 0) {
    fail(EngineProcess::exitMessage(engine.exitStatus(), engine.exitCode(), engine.readAllStandardError()));
  }
  return engine.readAllStandardOutput();
}

}  // namespace Vexlora
