// The characters that make espeak-ng read or write memory it does not own,
// and what it is given instead. Found by giving every code point to the
// voices the program relies on under valgrind
// (scripts/scan-espeak-memory-errors.py); the table is generated from the
// scan (EspeakUnsafeCharacterTable.cpp). A damaged heap fails later,
// harmless requests, so these characters never reach those voices (any of
// them, whichever the scan saw the error in: a character that damages one
// voice's translation was seen to damage another's audio): a decimal digit
// of another script becomes its value, anything else a space.
// One character for one, so positions in the text stay as they are. Other
// voices get the text as it is: a Bengali voice must read Bengali, and an
// engine whose request failed is restarted anyway.
// Hangul is safe alone but not touching another character: the Chinese and
// Cantonese voices damage memory on 가a, a가, 가α, 가1a, 가'a (and the
// Mandarin front end writes 中가 as zhong1가). A space goes between Hangul
// and any character next to it that is not Hangul or a space; the positions
// espeak-ng reports are mapped back through EspeakInput::source.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Vexlora::Engine {

struct UnsafeCharacter {
  char32_t character;
  char32_t replacement;
};

// Sorted by character.
std::span<const UnsafeCharacter> espeakUnsafeCharacters();

// Whether the scan covered an espeak-ng voice identifier: cmn-Latn-pinyin
// (the Chinese of 普通话), en (its Latin words, and espeak:en) and yue, as
// "en", "gmw/en", "sit/yue"...
bool isEspeakScannedVoice(std::string_view identifier);

// The character itself, or what a scanned voice gets instead.
char32_t espeakSafeCharacter(char32_t c);

// What espeak-ng is given for a text.
struct EspeakInput {
  std::string utf8;
  // For each code point of utf8, the code point of the text it stands for
  // (an added space: the one after it); empty when they are one for one.
  std::vector<std::size_t> origin;

  // The text's code point for espeak-ng's code point index.
  std::size_t source(std::size_t index) const {
    if (origin.empty()) return index;
    return index < origin.size() ? origin[index] : origin.back() + 1 + (index - origin.size());
  }
};

// The text as UTF-8 for the voice: for a scanned voice the unsafe characters
// replaced and Hangul kept apart from its neighbours.
EspeakInput espeakSafeInput(std::u32string_view text, std::string_view voice);
inline std::string espeakSafeUtf8(std::u32string_view text, std::string_view voice) {
  return espeakSafeInput(text, voice).utf8;
}

}  // namespace Vexlora::Engine
