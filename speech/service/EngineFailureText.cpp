#include "EngineFailureText.h"

#include <QCoreApplication>
#include <vector>

namespace Vexlora {

namespace {

using EngineProtocol::FailureReason;

QString tr(const char* text) { return QCoreApplication::translate("Vexlora::EngineFailureText", text); }

// How a process that rendered a piece ended: "start" and the system's
// reason, "signal" with its number and name, "exit" and the code, or
// "helper" when a helper process of the engine itself went away.
QString renderProcessText(const std::vector<QString>& fields) {
  const QString how = fields.empty() ? QString() : fields[0];
  const auto field = [&fields](std::size_t i) { return i < fields.size() ? fields[i] : QString(); };
  if (how == QLatin1String("start")) return tr("无法为这段文字启动合成进程：%1").arg(field(1));
  if (how == QLatin1String("signal")) {
    const QString name = field(2).isEmpty() ? QString() : tr("（%1）").arg(field(2));
    return tr("合成这段文字的进程被信号 %1%2终止，这段文字未能转换。").arg(field(1), name);
  }
  if (how == QLatin1String("exit")) return tr("合成这段文字的进程意外退出（退出码 %1），这段文字未能转换。").arg(field(1));
  return tr("一个朗读子进程意外退出，这段文字未能全部转换。");
}

}  // namespace

QString EngineFailureText::of(const EngineProtocol::FailedMessage& failed) {
  std::vector<QString> fields;
  for (const std::string& field : failed.fields) fields.push_back(QString::fromStdString(field));
  const QString first = fields.empty() ? QString() : fields[0];
  switch (failed.reason) {
    case FailureReason::UnknownVoice: return tr("找不到所选的语音（编号 %1）。").arg(first);
    case FailureReason::Busy: return tr("语音引擎忙：已有 %1 个朗读请求在处理或等待，这个请求未被接受。").arg(first);
    case FailureReason::RenderProcess: return renderProcessText(fields);
    // What the synthesizer or the model's loader said is all there is to
    // tell; an engine that said nothing still gets a sentence.
    case FailureReason::VoiceModel:
      return first.isEmpty() ? tr("无法载入所选语音的模型。") : first;
    case FailureReason::Synthesis:
      break;
  }
  return first.isEmpty() ? tr("语音引擎未能转换这段文字。") : first;
}

SpeechError EngineFailureText::errorOf(EngineProtocol::FailureReason reason) {
  switch (reason) {
    case FailureReason::UnknownVoice:
    case FailureReason::Busy: return SpeechError::Request;
    case FailureReason::RenderProcess:
    case FailureReason::VoiceModel:
    case FailureReason::Synthesis: break;
  }
  return SpeechError::Engine;
}

}  // namespace Vexlora
