// Mandarin with English words inside: Chinese stretches go to espeak-ng's
// cmn-Latn-pinyin voice (which reads characters correctly but Latin words as
// pinyin), Latin words to its English voice; one request, one audio stream.
// Numbers, polyphonic phrases and the tone changes of 一 and 不 are handed to
// it as pinyin (see MandarinReading.h).
#pragma once

#include <future>

#include "EspeakCharacterReadings.h"
#include "Synthesizer.h"
#include "UserDictionary.h"

namespace Vexlora::Engine {

class EspeakLibrary;

class MandarinVoice : public Synthesizer {
 public:
  static constexpr const char* kChineseVoice = "cmn-Latn-pinyin";
  static constexpr const char* kLatinVoice = "en";

  explicit MandarinVoice(EspeakLibrary& espeak);
  std::uint32_t sampleRate() const override;
  void speak(const PreparedText& text, int rate, AudioSink& sink) override;
  void finishPreparing() override { warmUp_.wait(); }
  void loadVoice() override;
  void refreshUserFiles() override;

 private:
  const PhraseDictionary* currentDictionary();
  EspeakLibrary& espeak_;
  EspeakCharacterReadings readings_;
  UserDictionary dictionary_;  // looked at again for every text
  // The front end's tables made ready while the engine waits for its first
  // request, so the first words are heard without that delay; waited for on
  // destruction.
  std::future<void> warmUp_;
};

}  // namespace Vexlora::Engine
