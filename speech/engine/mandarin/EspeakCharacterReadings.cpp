/*
 * Turns a character into pinyin by comparing sounds: the same espeak voice speaks the character
 * and every syllable with a tone, and equal phoneme strings are a match. The syllable table must
 * exist before the first lookup, so syllableOf makes it when it is still empty. Answers are then
 * kept by character.
 */
#include "EspeakCharacterReadings.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "EspeakLibrary.h"
#include "LexiconData.h"
#include "WordSegmenter.h"
#include "PreparedText.h"

namespace Vexlora::Engine {

std::string EspeakCharacterReadings::syllableOf(char32_t c) {
  if (!isHanCharacter(c)) return {};
  if (const auto found = known_.find(c); found != known_.end()) return found->second;
  if (syllableByPhonemes_.empty()) makeSyllableTable();
  std::string utf8;
  appendUtf8(utf8, c);
  const auto match = syllableByPhonemes_.find(espeak_.phonemes(voice_, utf8));
  std::string syllable = match == syllableByPhonemes_.end() ? std::string() : match->second;
  // An empty answer is kept too, so a character that matches no syllable is not put to espeak
  // again.
  known_.emplace(c, syllable);
  return syllable;
}

void EspeakCharacterReadings::makeSyllableTable() {
  std::vector<std::string_view> syllables = splitAtSpaces(kPinyinSyllables);
  // Where two spellings sound the same (lve, lue), the one with v is written.
  std::stable_partition(syllables.begin(), syllables.end(),
                        [](std::string_view s) { return s.find('v') != std::string_view::npos; });
  for (const std::string_view s : syllables) {
    for (char tone = '1'; tone <= '5'; ++tone) {
      std::string syllable(s);
      syllable += tone;
      // emplace keeps the first syllable stored for a phoneme string, which is why the spellings
      // with v had to be moved to the front.
      syllableByPhonemes_.emplace(espeak_.phonemes(voice_, syllable), syllable);
    }
  }
}

}  // namespace Vexlora::Engine
