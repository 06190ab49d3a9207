// One speaker of a neural model (sherpa-onnx) as an engine voice. The text is
// generated a sentence at a time, so the first sentence is heard while the
// rest is still to come; a cancel is noticed between sentences and after each
// stretch sherpa-onnx generates. Neural models give no timing per word: each
// sentence's words are spread over its audio. A Chinese model gets each
// sentence as our Mandarin reading says it (ModelText.h).
#pragma once

#include <memory>
#include <utility>

#include "Synthesizer.h"

namespace Vexlora::Engine {

class NeuralModel;
class UserDictionary;

class NeuralVoice : public Synthesizer {
 public:
  // dictionary: the user's pronunciations, for Chinese models (may be null).
  NeuralVoice(std::shared_ptr<NeuralModel> model, int speaker, std::shared_ptr<UserDictionary> dictionary = {})
      : model_(std::move(model)), speaker_(speaker), dictionary_(std::move(dictionary)) {}
  // Loads the model on first use (the request's Begin frame carries the
  // rate), so a model that fails to load fails the request there.
  std::uint32_t sampleRate() const override;
  void refreshUserFiles() override;
  void speak(const PreparedText& text, int rate, AudioSink& sink) override;

 private:
  std::shared_ptr<NeuralModel> model_;
  int speaker_;
  std::shared_ptr<UserDictionary> dictionary_;
};

}  // namespace Vexlora::Engine
