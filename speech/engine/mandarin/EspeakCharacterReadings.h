// espeak-ng's own reading of single Chinese characters as pinyin: its
// phonemes for the character, looked up among the phonemes of every pinyin
// syllable in every tone. The table is made on first use (~2,000 short
// phoneme translations, a few milliseconds).
#pragma once

#include <string>
#include <unordered_map>

#include "MandarinReading.h"

namespace Vexlora::Engine {

class EspeakLibrary;

class EspeakCharacterReadings : public CharacterReadings {
 public:
  EspeakCharacterReadings(EspeakLibrary& espeak, std::string voice) : espeak_(espeak), voice_(std::move(voice)) {}
  std::string syllableOf(char32_t c) override;
  // Builds now the table the first rare character would need.
  void prepare() {
    if (syllableByPhonemes_.empty()) makeSyllableTable();
  }

 private:
  void makeSyllableTable();

  EspeakLibrary& espeak_;
  std::string voice_;
  std::unordered_map<std::string, std::string> syllableByPhonemes_;
  std::unordered_map<char32_t, std::string> known_;
};

}  // namespace Vexlora::Engine
