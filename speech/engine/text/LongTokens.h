// Where a run of characters without a space is too long for a synthesizer.
// flite spends minutes and gigabytes on one 10,000-digit number or a
// 21,000-letter "word", and espeak-ng slows down too; no word that long is
// meant to be read as one. Such a run is read in parts instead: digits in
// groups short enough to be said as digit strings, anything else in chunks
// no longer than the longest real words.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace Vexlora::Engine {

// A run longer than this is cut; shorter ones are left as they are. Long
// enough for any dictionary word or compound and for every number a reader
// says as a value.
inline constexpr std::size_t kMaxTokenLength = 64;
// Digits of a cut run go in groups of this many: more than the Mandarin
// front end reads as a cardinal, so each group is read digit by digit.
inline constexpr std::size_t kDigitGroupLength = 20;

// Whether a character can stand inside a run that is cut: anything but
// whitespace and the scripts written without spaces (Chinese, Japanese,
// Thai…), whose text is read by their own word breaking.
bool continuesToken(char32_t c);

// Indexes in the text before which a space goes, in increasing order; empty
// for an ordinary text.
std::vector<std::size_t> longTokenBreaks(std::u32string_view text);

}  // namespace Vexlora::Engine
