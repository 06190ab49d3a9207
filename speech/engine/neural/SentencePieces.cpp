#include "SentencePieces.h"

#include <algorithm>

#include "LatinLetters.h"
#include "SentenceMarks.h"
#include "TextPieces.h"

namespace Vexlora::Engine {

namespace {

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == 0x3000; }

// The marks every other cut uses (the program's long texts, the engine's
// text pieces), so a neural voice ends its pieces where the others do; a
// line break ends one too, as a heading or a list item has no mark of its own.
using SentenceMarks::isAsciiEnd;
using SentenceMarks::isClosing;
bool isSentenceMark(char32_t c) { return SentenceMarks::isFullWidthEnd(c) || c == U'\n'; }

bool isWordCharacter(char32_t c) { return isLatinLetter(c) || isAsciiDigit(c) || c == U'\'' || c == 0x2019; }

// Punctuation and symbols: ASCII marks, general punctuation, CJK marks, full-width forms.
bool isPunctuation(char32_t c) {
  if (c < 0x80) return !isWordCharacter(c) && !isSpace(c);
  return (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFF0F) ||
         (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65);
}

}  // namespace

std::size_t sentenceEnd(std::u32string_view text, std::size_t begin, std::size_t maxLength) {
  const std::size_t limit = std::min(text.size(), begin + maxLength);
  for (std::size_t i = begin; i < limit; ++i) {
    const char32_t c = text[i];
    const bool ends = isSentenceMark(c) || (isAsciiEnd(c) && (i + 1 == text.size() || isSpace(text[i + 1])));
    if (!ends) continue;
    std::size_t end = i + 1;
    while (end < text.size() && (isClosing(text[end]) || isSentenceMark(text[end]))) ++end;
    return end;
  }
  return pieceEnd(text, begin, text.size(), maxLength);
}

std::vector<std::pair<std::size_t, std::size_t>> markedWords(std::u32string_view text, std::size_t begin,
                                                             std::size_t end) {
  std::vector<std::pair<std::size_t, std::size_t>> words;
  end = std::min(end, text.size());
  for (std::size_t i = begin; i < end;) {
    const char32_t c = text[i];
    if (isSpace(c) || isPunctuation(c)) {
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    if (isWordCharacter(c)) {
      while (j < end && isWordCharacter(text[j])) ++j;
    }
    words.emplace_back(i, j);
    i = j;
  }
  return words;
}

}  // namespace Vexlora::Engine
