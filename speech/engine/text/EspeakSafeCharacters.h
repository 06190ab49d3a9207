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
#pragma once

#include <span>
#include <string>
#include <string_view>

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

// Code points as UTF-8 for the voice, the unsafe ones replaced when the
// voice is a scanned one.
std::string espeakSafeUtf8(std::u32string_view text, std::string_view voice);

}  // namespace Vexlora::Engine
