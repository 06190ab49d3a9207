#include "PinyinReading.h"

#include <QProcess>
#include <stdexcept>

#include "EngineProcess.h"

namespace Vexlora {

namespace {
// Reading is quick (a megabyte of text takes well under a second); allow for
// a slow machine and long texts before calling the engine hung.
constexpr int kBaseTimeoutMs = 10000;
constexpr int kTimeoutMsPerMegabyte = 10000;

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }
}  // namespace

QString PinyinReading::of(const QString& enginePath, const QString& text) {
  QProcess engine;
  engine.start(enginePath, {QStringLiteral("--pinyin")});
  if (!engine.waitForStarted(kBaseTimeoutMs)) {
    fail(EngineProcess::startFailedMessage(enginePath, engine.errorString()));
  }
  const QByteArray utf8 = text.toUtf8();
  engine.write(utf8);
  engine.closeWriteChannel();
  const int timeoutMs = kBaseTimeoutMs + static_cast<int>(utf8.size() / (1 << 20)) * kTimeoutMsPerMegabyte;
  if (!engine.waitForFinished(timeoutMs)) {
    engine.kill();
    engine.waitForFinished(3000);
    fail(QStringLiteral("语音引擎无响应"));
  }
  if (engine.exitStatus() == QProcess::CrashExit || engine.exitCode() != 0) {
    fail(EngineProcess::exitMessage(engine.exitStatus(), engine.exitCode(), engine.readAllStandardError()));
  }
  return QString::fromUtf8(engine.readAllStandardOutput());
}

}  // namespace Vexlora
