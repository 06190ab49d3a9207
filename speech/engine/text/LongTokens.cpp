/*
 * Finds the runs that are too long to be read as one word and gives the indexes where they are to
 * be cut; the text itself is not changed. longTokenBreaks measures a run with continuesToken and
 * walks it a second time when it exceeds kMaxTokenLength.
 */
#include "LongTokens.h"

namespace Vexlora::Engine {

namespace {

bool isSpace(char32_t c) {
  return c == U' ' || (c >= U'\t' && c <= U'\r') || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200B) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isWrittenWithoutSpaces(char32_t c) {
  return (c >= 0x0E00 && c <= 0x0FFF)     // Thai, Lao, Tibetan
         || (c >= 0x1000 && c <= 0x109F)  // Myanmar
         || (c >= 0x1780 && c <= 0x17FF)  // Khmer
         || (c >= 0x2E80 && c <= 0x9FFF)  // CJK radicals, punctuation, kana, ideographs
         || (c >= 0xF900 && c <= 0xFAFF)  // CJK compatibility ideographs
         || c >= 0x20000;                 // CJK extensions
}

bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

}  // namespace

bool continuesToken(char32_t c) { return !isSpace(c) && !isWrittenWithoutSpaces(c); }

std::vector<std::size_t> longTokenBreaks(std::u32string_view text) {
  std::vector<std::size_t> breaks;
  for (std::size_t begin = 0; begin < text.size();) {
    if (!continuesToken(text[begin])) {
      ++begin;
      continue;
    }
    std::size_t end = begin + 1;
    while (end < text.size() && continuesToken(text[end])) ++end;
    if (end - begin > kMaxTokenLength) {
      std::size_t sinceBreak = 1;
      for (std::size_t i = begin + 1; i < end; ++i, ++sinceBreak) {
        const bool inDigits = isDigit(text[i - 1]) && isDigit(text[i]);
        // sinceBreak is the length of the part that ends before i. A run of 70 digits breaks 20,
        // 40 and 60 characters after its start, 70 letters once, after 64. It must be >=, since
        // going from letters to digits lowers the limit when more than 20 characters may already
        // be behind.
        if (sinceBreak >= (inDigits ? kDigitGroupLength : kMaxTokenLength)) {
          breaks.push_back(i);
          sinceBreak = 0;
        }
      }
    }
    begin = end;
  }
  return breaks;
}

}  // namespace Vexlora::Engine
