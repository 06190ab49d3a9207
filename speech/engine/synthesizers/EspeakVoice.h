// One espeak-ng voice as shipped (e.g. Cantonese, English).
#pragma once

#include <string>

#include "Synthesizer.h"

namespace Vexlora::Engine {

class EspeakLibrary;

class EspeakVoice : public Synthesizer {
 public:
  EspeakVoice(EspeakLibrary& espeak, std::string voice) : espeak_(espeak), voice_(std::move(voice)) {}
  std::uint32_t sampleRate() const override;
  void speak(const PreparedText& text, int rate, AudioSink& sink) override;
  void loadVoice() override;

 private:
  EspeakLibrary& espeak_;
  std::string voice_;
};

}  // namespace Vexlora::Engine
