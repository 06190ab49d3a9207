/*
 * Chooses where to end the next piece of a text too long to be taken whole. pieceEnd walks back
 * from the longest piece allowed, has strengthAt grade the possible cuts, and keeps the strongest,
 * the longer piece winning a tie.
 */
#include "TextPieces.h"

#include <algorithm>

#include "LatinLetters.h"
#include "SentenceMarks.h"

namespace Vexlora::Engine {

namespace {

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == 0x3000; }

// Apostrophes belong to the word, so that "don't" is not cut at one.
bool isWordCharacter(char32_t c) { return isLatinLetter(c) || isAsciiDigit(c) || c == U'\'' || c == 0x2019; }

using SentenceMarks::isAsciiEnd;
using SentenceMarks::isClosing;
using SentenceMarks::isFullWidthEnd;
bool isClauseMark(char32_t c) { return c == 0xFF0C || c == 0x3001 || c == 0xFF1A; }
bool isAsciiClauseMark(char32_t c) { return c == U',' || c == U':'; }

// The order matters: pieceEnd compares the values, and None has to stay lowest.
enum Strength { None = -1, InsideText = 0, Space = 1, Clause = 2, Sentence = 3 };

// How good a cut between text[cut - 1] and text[cut] is.
Strength strengthAt(std::u32string_view text, std::size_t cut) {
  const char32_t after = text[cut];
  // Never between a mark and the quotes or further marks that go with it.
  if (isClosing(after) || isFullWidthEnd(after) || isClauseMark(after)) {
    return isWordCharacter(text[cut - 1]) ? None : InsideText;
  }
  std::size_t mark = cut - 1;
  while (mark > 0 && isClosing(text[mark])) --mark;  // 。” ends where ” does
  const char32_t c = text[mark];
  if (c == U'\n' || isFullWidthEnd(c) || (isAsciiEnd(c) && isSpace(after))) return Sentence;
  // ASCII marks need a space behind them: the comma in "1,000" is no clause end.
  if (isClauseMark(c) || (isAsciiClauseMark(c) && isSpace(after))) return Clause;
  if (isSpace(text[cut - 1])) return Space;
  if (isWordCharacter(text[cut - 1]) && isWordCharacter(after)) return None;
  return InsideText;
}

}  // namespace

std::size_t pieceEnd(std::u32string_view text, std::size_t begin, std::size_t end, std::size_t maxLength) {
  end = std::min(end, text.size());
  if (begin >= end) return end;
  // At least one character per piece, or a caller going from piece to piece would stand still.
  maxLength = std::max<std::size_t>(maxLength, 1);
  if (end - begin <= maxLength) return end;
  const std::size_t last = begin + maxLength;  // a cut here leaves text[last] for the next piece
  // With maxLength 100, cuts are tried from 100 down to 25 characters, so a strong mark near the
  // start does not make a tiny piece.
  const std::size_t first = begin + std::max<std::size_t>(maxLength / 4, 1);
  std::size_t best = last;
  Strength bestStrength = None;
  // Stops at the first sentence end, as nothing ranks higher. If every cut tried is None, one long
  // word for example, best stays at last and the word is split there.
  for (std::size_t cut = last; cut >= first && bestStrength < Sentence; --cut) {
    const Strength s = strengthAt(text, cut);
    if (s > bestStrength) {
      best = cut;
      bestStrength = s;
    }
  }
  return best;
}

bool isBlank(char32_t c) { return isSpace(c); }

}  // namespace Vexlora::Engine
