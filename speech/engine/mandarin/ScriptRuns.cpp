#include "ScriptRuns.h"

#include "LatinLetters.h"
#include "MeasureUnits.h"
#include "NumberAffixes.h"

namespace Vexlora::Engine {

namespace {

bool isApostrophe(char32_t c) { return c == U'\'' || c == 0x2019; }
bool isAscii(char32_t c) { return c < 0x80; }

// Length of the Latin word starting at i (letters and digits, apostrophes
// between them), or 0 when no word with a letter starts there.
std::size_t latinWordAt(std::u32string_view text, std::size_t i) {
  std::size_t j = i;
  bool hasLetter = false;
  while (j < text.size()) {
    const char32_t c = text[j];
    if (isLatinLetter(c)) {
      hasLetter = true;
      ++j;
    } else if (isAsciiDigit(c)) {
      ++j;
    } else if (isApostrophe(c) && j > i && j + 1 < text.size() && isLatinLetter(text[j + 1])) {
      ++j;
    } else {
      break;
    }
  }
  return hasLetter ? j - i : 0;
}

// A number with a unit written after it ("5km", "20kg", "120km/h"): Chinese
// text says 五公里, not "five km". Returns where the unit ends, or 0.
std::size_t numberWithUnitEnd(std::u32string_view text, std::size_t begin, std::size_t end) {
  std::size_t k = begin;
  while (k < end && isAsciiDigit(text[k])) ++k;
  if (k == begin || k == end) return 0;
  // 9:30am, 7pm, 221BC: said 上午九点三十分, 下午七点, 公元前二百二十一.
  if (const std::size_t suffix = timeOrEraSuffixLength(text, k); suffix && k + suffix >= end) return k + suffix;
  const std::optional<UnitReading> unit = compoundUnitAt(text, k);
  return unit && unit->end >= end ? unit->end : 0;
}

// Capitals and digits written as one code (G1503, CA1234, A12345): the
// letters are spelled in English, the digits are read in Chinese. Returns
// where the letters end, or 0.
std::size_t codeLettersEnd(std::u32string_view text, std::size_t begin, std::size_t end) {
  std::size_t k = begin;
  while (k < end && text[k] >= U'A' && text[k] <= U'Z') ++k;
  if (k == begin || k - begin > 3 || k == end) return 0;
  for (std::size_t d = k; d < end; ++d) {
    if (!isAsciiDigit(text[d])) return 0;
  }
  return end - k >= 2 ? k : 0;
}

// A number with one or two capitals after it (5G, 4K): the digits are read
// in Chinese, the letters spelled. Returns where the digits end, or 0.
std::size_t digitsBeforeCapitalsEnd(std::u32string_view text, std::size_t begin, std::size_t end) {
  std::size_t k = begin;
  while (k < end && isAsciiDigit(text[k])) ++k;
  if (k == begin || end - k < 1 || end - k > 2) return 0;
  for (std::size_t c = k; c < end; ++c) {
    if (text[c] < U'A' || text[c] > U'Z') return 0;
  }
  return k;
}

// AD1200: the era and the year are said in Chinese (公元一千二百).
bool isEraYear(std::u32string_view text, std::size_t begin, std::size_t end) {
  if (text.substr(begin, 2) != U"AD" || end - begin < 3) return false;
  for (std::size_t d = begin + 2; d < end; ++d) {
    if (!isAsciiDigit(text[d])) return false;
  }
  return true;
}

}  // namespace

std::vector<ScriptRun> splitScriptRuns(std::u32string_view text) {
  std::vector<ScriptRun> runs;
  auto add = [&runs](std::size_t begin, std::size_t end, ScriptKind kind) {
    if (begin == end) return;
    if (!runs.empty() && runs.back().kind == kind && runs.back().end == begin) {
      runs.back().end = end;
    } else {
      runs.push_back({begin, end, kind});
    }
  };

  std::size_t chineseStart = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    // A word starts only where no letter or digit precedes it: "3D" counts
    // as one word, the "D" of "3D" does not start another.
    // "°C" is a unit, not a word.
    const bool wordBoundary =
        i == 0 || !(isLatinLetter(text[i - 1]) || isAsciiDigit(text[i - 1]) || text[i - 1] == U'°');
    const std::size_t first = wordBoundary ? latinWordAt(text, i) : 0;
    if (first == 0) {
      ++i;
      continue;
    }
    std::size_t end = i + first;
    // A number with its unit stays with the Chinese text.
    if (const std::size_t unitEnd = numberWithUnitEnd(text, i, end)) {
      i = unitEnd;
      continue;
    }
    if (isEraYear(text, i, end)) {
      i = end;
      continue;
    }
    if (const std::size_t digitsEnd = digitsBeforeCapitalsEnd(text, i, end)) {
      add(chineseStart, digitsEnd, ScriptKind::Chinese);
      add(digitsEnd, end, ScriptKind::Latin);
      i = chineseStart = end;
      continue;
    }
    if (const std::size_t lettersEnd = codeLettersEnd(text, i, end)) {
      add(chineseStart, i, ScriptKind::Chinese);
      add(i, lettersEnd, ScriptKind::Latin);
      i = chineseStart = lettersEnd;
      continue;
    }
    // Extend over further words reached through ASCII characters only.
    for (std::size_t k = end; k < text.size() && isAscii(text[k]);) {
      const bool boundary = !(isLatinLetter(text[k - 1]) || isAsciiDigit(text[k - 1]));
      const std::size_t len = boundary ? latinWordAt(text, k) : 0;
      if (len > 0) {
        end = k + len;
        k = end;
      } else {
        ++k;
      }
    }
    add(chineseStart, i, ScriptKind::Chinese);
    add(i, end, ScriptKind::Latin);
    i = end;
    chineseStart = end;
  }
  add(chineseStart, text.size(), ScriptKind::Chinese);
  return runs;
}

}  // namespace Vexlora::Engine
