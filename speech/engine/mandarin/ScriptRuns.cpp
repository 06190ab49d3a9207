#include "ScriptRuns.h"

#include "LatinLetters.h"
#include "MeasureUnits.h"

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

// A number with a unit written after it ("5km", "20kg"): Chinese text says
// 五公里, not "five km".
bool isNumberWithUnit(std::u32string_view text, std::size_t begin, std::size_t end) {
  std::size_t k = begin;
  while (k < end && isAsciiDigit(text[k])) ++k;
  if (k == begin || k == end) return false;
  const MeasureUnit* unit = measureUnitAt(text, k);
  return unit && k + unit->spelling.size() == end;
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
    // A unit on its own stays with the Chinese text; "5km/h" is read in English.
    if (isNumberWithUnit(text, i, end) && (end == text.size() || text[end] != U'/')) {
      i = end;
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
