/*
 * Turns the reason and raw fields of an engine's Failed message into the translated sentence shown
 * to the user, and sorts the reason into a SpeechError. The reason picks a helper, which takes
 * field 0 as a detail code and puts the later fields into that code's sentence. A model's load
 * failure nests a second code with fields of its own, handled by a further helper. Codes are
 * tested one after another, and a list that matches none ends in a general sentence or in the
 * fields themselves. Nothing is kept between calls.
 */
#include "EngineFailureText.h"

#include <QCoreApplication>
#include <QStringList>
#include <vector>

namespace Vexlora {

namespace {

using EngineProtocol::FailureReason;
namespace Detail = EngineProtocol::FailureDetail;

// Looks the text up under a fixed context, which translation files must use too; without a
// translation the Chinese source text itself is returned.
QString tr(const char* text) { return QCoreApplication::translate("Vexlora::EngineFailureText", text); }

// The fields of a failure, read by position; a field the engine left out
// reads as empty rather than failing the failure's own report.
class Fields {
 public:
  // With `from` above 0 the view starts at a nested code, which then reads as field 0; a `from`
  // past the end gives an empty view.
  explicit Fields(const std::vector<std::string>& fields, std::size_t from = 0) {
    for (std::size_t i = from; i < fields.size(); ++i) fields_ << QString::fromStdString(fields[i]);
  }
  // QStringList::value gives an empty string for an index out of range, where the list's own
  // operator[] would need a valid one.
  QString operator[](qsizetype i) const { return fields_.value(i); }
  bool is(const char* detail) const { return fields_.value(0) == QLatin1String(detail); }
  // A single empty field counts as empty too, so that no sentence ends in an empty pair of
  // brackets.
  bool isEmpty() const { return fields_.isEmpty() || (fields_.size() == 1 && fields_[0].isEmpty()); }
  QString joined() const { return fields_.join(QStringLiteral("，")); }

 private:
  QStringList fields_;
};

// A byte count as the engine measured it, in whole megabytes rounded up.
QString megabytes(const QString& bytes) {
  constexpr qulonglong kMiB = 1024 * 1024;
  // Adding one byte less than a MiB before dividing rounds up: 1048577 bytes give 2 MB, 0 gives 0.
  // Text that is not a number reads as 0.
  return tr("%1 MB").arg((bytes.toULongLong() + kMiB - 1) / kMiB);
}

// How a process that rendered a piece ended.
QString renderProcessText(const Fields& f) {
  if (f.is(Detail::RenderStart)) return tr("无法为这段文字启动合成进程：%1").arg(f[1]);
  if (f.is(Detail::RenderSignal)) {
    // The name brings its own brackets, so an unnamed signal leaves none behind: "signal", "9",
    // "SIGKILL" reads 9（SIGKILL）, and without the name just 9.
    const QString name = f[2].isEmpty() ? QString() : tr("（%1）").arg(f[2]);
    return tr("合成这段文字的进程被信号 %1%2终止，这段文字未能转换。").arg(f[1], name);
  }
  if (f.is(Detail::RenderExit)) return tr("合成这段文字的进程意外退出（退出码 %1），这段文字未能转换。").arg(f[1]);
  if (f.is(Detail::RenderRead)) return tr("朗读子进程的输出无法读取：%1").arg(f[1]);
  // RenderHelper ends here, as does any code not tested above.
  return tr("一个朗读子进程意外退出，这段文字未能全部转换。");
}

// What is wrong with one model; f[0] names it.
QString modelProblemText(const Fields& f) {
  // The common start of the three "newer" problems below, each of which appends its own bracketed
  // detail.
  const QString newer = tr("模型是为更新版本的运行库导出的，本程序所带的 ONNX Runtime 无法载入它");
  if (f.is(Detail::ModelIncomplete)) return tr("模型的文件不齐或设置有误");
  if (f.is(Detail::ModelSampleRate)) return tr("模型给出的采样率无效（%1）").arg(f[1]);
  if (f.is(Detail::ModelEngineMemory)) {
    return tr("它需要的内存超过了语音引擎可用的内存（约需 %1，语音引擎的内存上限 ulimit -v 只剩 %2）。"
              "请提高这个上限，或换用较小的模型。").arg(megabytes(f[1]), megabytes(f[2]));
  }
  if (f.is(Detail::ModelHostMemory)) {
    return tr("它需要的内存超过了本机可用的内存（约需 %1，本机现在只有 %2 可用）。请关闭其他程序后再试，或换用较小的模型。")
        .arg(megabytes(f[1]), megabytes(f[2]));
  }
  if (f.is(Detail::ModelUnreadable)) return tr("无法读取 %1").arg(f[1]);
  if (f.is(Detail::ModelLexiconToken)) {
    return tr("%1 第 %2 行的音素“%3”不在 tokens.txt 中（词典与模型不配套）").arg(f[1], f[2], f[3]);
  }
  if (f.is(Detail::ModelMissingToken)) {
    const QString token = f[1];
    // The blank and "eos" get wording of their own, since a quoted space would be unreadable; any
    // other token is shown as a punctuation mark.
    const QString what = token == QLatin1String(" ")     ? tr("空白音素")
                         : token == QLatin1String("eos") ? tr("“eos”")
                                                         : tr("标点“%1”").arg(token);
    return tr("tokens.txt 缺少%1（模型不完整）").arg(what);
  }
  if (f.is(Detail::ModelNoLanguage)) return tr("模型的元数据没有注明语言（language）");
  if (f.is(Detail::ModelNewerIr)) return newer + tr("（模型的 IR 版本为 %1，运行库最高支持 %2）").arg(f[1], f[2]);
  if (f.is(Detail::ModelNewerOpset)) return newer + tr("（模型的算子集版本为 %1，运行库最高支持 %2）").arg(f[1], f[2]);
  if (f.is(Detail::ModelNewer)) return newer + tr("（%1）").arg(f[1]);
  if (f.is(Detail::ModelOutOfMemory)) return tr("内存不足，无法载入模型（%1）").arg(f[1]);
  if (f.is(Detail::ModelDamaged)) return tr("模型文件已损坏或不完整（%1）").arg(f[1]);
  // The runtime's own words, passed on untranslated.
  if (f.is(Detail::ModelRuntimeSaid)) return f[1];
  // An unknown code is shown along with its fields, so the report still says what the engine sent.
  return f.joined();
}

// Takes the raw fields as well, because a nested model problem needs a second view that starts
// further in.
QString voiceModelText(const Fields& f, const std::vector<std::string>& raw) {
  if (f.is(Detail::RuntimeMissing)) {
    return tr("找不到自然语音的运行库 sherpa-onnx（%1）。请运行 scripts/install-deps.sh 安装后重新构建。").arg(f[1]);
  }
  if (f.is(Detail::RuntimeSymbol)) return tr("自然语音的运行库 sherpa-onnx 缺少函数 %1，与本程序不配套。").arg(f[1]);
  if (f.is(Detail::RuntimeVersion)) {
    return tr("自然语音的运行库 sherpa-onnx 版本为 %1，本程序需要 %2。请用 scripts/install-deps.sh 安装配套的版本。")
        .arg(f[1], f[2]);
  }
  // Skips the code and the folder name: from "model", "x", "sample-rate", "0" the inner view is
  // "sample-rate", "0", so its f[1] is the rate.
  if (f.is(Detail::Model)) return tr("语音模型“%1”无法载入：%2").arg(f[1], modelProblemText(Fields(raw, 2)));
  if (f.isEmpty()) return tr("无法载入所选语音的模型。");
  return tr("无法载入所选语音的模型（%1）。").arg(f.joined());
}

// Also serves as the fallback of of(), so its last two returns must cope with any list of fields,
// even none.
QString synthesisText(const Fields& f) {
  if (f.is(Detail::ModelSynthesis)) return tr("语音模型“%1”合成失败：%2").arg(f[1], f[2]);
  if (f.is(Detail::EspeakVoice)) return tr("eSpeak NG 无法载入语音“%1”").arg(f[1]);
  if (f.is(Detail::EspeakSynthesis)) return tr("eSpeak NG 合成失败（错误 %1）").arg(f[1]);
  if (f.is(Detail::FliteVoice)) {
    return f[2].isEmpty() ? tr("Flite 无法载入语音 %1").arg(f[1]) : tr("Flite 无法载入语音 %1：%2").arg(f[1], f[2]);
  }
  if (f.is(Detail::FliteText)) return tr("Flite 无法读入文本");
  if (f.is(Detail::FliteSampleRate)) return tr("Flite 语音的采样率与声明的不符");
  if (f.is(Detail::HelperVoice)) return tr("朗读子进程找不到语音“%1”。").arg(f[1]);
  if (f.is(Detail::Unexpected)) return tr("语音引擎出错：%1").arg(f[1]);
  // An engine of another build, or one that said nothing: what it sent is
  // kept for a report.
  if (f.isEmpty()) return tr("语音引擎未能转换这段文字。");
  return tr("语音引擎未能转换这段文字（%1）。").arg(f.joined());
}

}  // namespace

// For UnknownVoice and Busy field 0 is the number itself, not a detail code. Synthesis leaves the
// switch, as would a value outside the enum.
QString EngineFailureText::of(const EngineProtocol::FailedMessage& failed) {
  const Fields fields(failed.fields);
  switch (failed.reason) {
    case FailureReason::UnknownVoice: return tr("找不到所选的语音（编号 %1）。").arg(fields[0]);
    case FailureReason::Busy: return tr("语音引擎忙：已有 %1 个朗读请求在处理或等待，这个请求未被接受。").arg(fields[0]);
    case FailureReason::RenderProcess: return renderProcessText(fields);
    case FailureReason::VoiceModel: return voiceModelText(fields, failed.fields);
    case FailureReason::Synthesis: break;
  }
  return synthesisText(fields);
}

// UnknownVoice and Busy mean the request was not taken up as asked; the remaining reasons are
// failures in loading or rendering and count as the engine's.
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
