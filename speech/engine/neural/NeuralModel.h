// One neural voice folder inside the engine: its layout and metadata, read
// when the voice list is built, and the sherpa-onnx model, loaded when one of
// its speakers is first used and kept for the rest of the process. A model
// that fails to load fails every request with the same message; the other
// voices are not touched.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OnnxMetadata.h"
#include "VoiceFolderLayout.h"

struct SherpaOnnxOfflineTts;

namespace Vexlora::Engine {

class NeuralModelConfig;
class SherpaOnnxLibrary;

class NeuralModel {
 public:
  // Receives each generated stretch of audio (samples in [-1, 1]); returns
  // false to stop generating.
  using AudioCallback = std::function<bool(const float* samples, std::size_t count)>;

  NeuralModel(std::string folder, VoiceFolderLayout layout, OnnxMetadata metadata);
  ~NeuralModel();

  const std::string& folder() const { return folder_; }
  const VoiceFolderLayout& layout() const { return layout_; }
  const OnnxMetadata& metadata() const { return metadata_; }
  // From the metadata, before loading; the loaded model's own after.
  std::uint32_t sampleRate() const;

  // Loads the model if it is not loaded yet. Throws a RequestFailure
  // (VoiceModel): the runtime's detail when the library is missing, else
  // FailureDetail::Model with the folder's name and the model's detail.
  void load();
  bool isLoaded() const { return tts_ != nullptr; }
  // Generates text (UTF-8) with a speaker at a speed (1 = the model's own)
  // into the callback. Returns false when the callback stopped it.
  bool generate(const std::string& text, int speaker, float speed, const AudioCallback& audio);

 private:
  std::string folder_;
  VoiceFolderLayout layout_;
  OnnxMetadata metadata_;
  const SherpaOnnxLibrary* library_ = nullptr;
  std::unique_ptr<NeuralModelConfig> config_;
  const SherpaOnnxOfflineTts* tts_ = nullptr;
  std::uint32_t loadedSampleRate_ = 0;
  std::vector<std::string> failure_;  // the fields of the first load failure, kept: not loaded again
};

}  // namespace Vexlora::Engine
