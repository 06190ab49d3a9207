// The sherpa-onnx configuration for a voice folder of a recognised layout:
// owns the paths the C struct points to, so the struct stays valid as long as
// this object does.
#pragma once

#include <string>

#include "SherpaOnnxApi.h"
#include "VoiceFolderLayout.h"

namespace Vexlora::Engine {

class NeuralModelConfig {
 public:
  NeuralModelConfig(const std::string& folder, const VoiceFolderLayout& layout, int threads);
  NeuralModelConfig(const NeuralModelConfig&) = delete;
  NeuralModelConfig& operator=(const NeuralModelConfig&) = delete;

  const SherpaOnnxOfflineTtsConfig& get() const { return config_; }

 private:
  std::string model_, vocoder_, voices_, tokens_, lexicon_, espeakData_, dictDir_, ruleFsts_, ruleFars_;
  SherpaOnnxOfflineTtsConfig config_{};
};

}  // namespace Vexlora::Engine
