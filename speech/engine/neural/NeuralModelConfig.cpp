#include "NeuralModelConfig.h"

#include <vector>

namespace Vexlora::Engine {

namespace {

// sherpa-onnx takes lists of files as one comma-separated string.
std::string joined(const std::string& folder, const std::vector<std::string>& files) {
  std::string out;
  for (const std::string& f : files) {
    if (!out.empty()) out += ',';
    out += folder + '/' + f;
  }
  return out;
}

std::string inFolder(const std::string& folder, const std::string& file) {
  return file.empty() ? std::string() : folder + '/' + file;
}

}  // namespace

NeuralModelConfig::NeuralModelConfig(const std::string& folder, const VoiceFolderLayout& layout, int threads)
    : model_(inFolder(folder, layout.model)),
      vocoder_(inFolder(folder, layout.vocoder)),
      voices_(inFolder(folder, layout.voices)),
      tokens_(inFolder(folder, layout.tokens)),
      lexicon_(joined(folder, layout.lexicons)),
      espeakData_(inFolder(folder, layout.espeakData)),
      dictDir_(inFolder(folder, layout.dictDir)),
      ruleFsts_(joined(folder, layout.ruleFsts)),
      ruleFars_(joined(folder, layout.ruleFars)) {
  SherpaOnnxOfflineTtsModelConfig& m = config_.model;
  m.num_threads = threads;
  m.debug = 0;
  m.provider = "cpu";
  // The defaults of sherpa-onnx's own programs; the speaking rate is given
  // per request (SherpaOnnxGenerationConfig::speed divides the length scale).
  switch (layout.family) {
    case VoiceModelFamily::Vits:
      m.vits.model = model_.c_str();
      m.vits.lexicon = lexicon_.c_str();
      m.vits.tokens = tokens_.c_str();
      m.vits.data_dir = espeakData_.c_str();
      m.vits.dict_dir = dictDir_.c_str();
      m.vits.noise_scale = 0.667f;
      m.vits.noise_scale_w = 0.8f;
      m.vits.length_scale = 1.0f;
      break;
    case VoiceModelFamily::Matcha:
      m.matcha.acoustic_model = model_.c_str();
      m.matcha.vocoder = vocoder_.c_str();
      m.matcha.lexicon = lexicon_.c_str();
      m.matcha.tokens = tokens_.c_str();
      m.matcha.data_dir = espeakData_.c_str();
      m.matcha.dict_dir = dictDir_.c_str();
      m.matcha.noise_scale = 0.667f;
      m.matcha.length_scale = 1.0f;
      break;
    case VoiceModelFamily::Kokoro:
      m.kokoro.model = model_.c_str();
      m.kokoro.voices = voices_.c_str();
      m.kokoro.tokens = tokens_.c_str();
      m.kokoro.data_dir = espeakData_.c_str();
      m.kokoro.dict_dir = dictDir_.c_str();
      m.kokoro.lexicon = lexicon_.c_str();
      m.kokoro.lang = "";
      m.kokoro.length_scale = 1.0f;
      break;
  }
  config_.rule_fsts = ruleFsts_.c_str();
  config_.rule_fars = ruleFars_.c_str();
  // One sentence per generated piece: the engine hands over a sentence or
  // two at a time anyway, and each piece comes back as soon as it is ready.
  config_.max_num_sentences = 1;
  config_.silence_scale = 0.2f;
}

}  // namespace Vexlora::Engine
