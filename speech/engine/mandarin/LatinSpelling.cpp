/*
 * Copies a stretch of text for the English voice, putting spaces between the letters of acronyms.
 * Both public functions rely on acronymAt, so they agree on what an acronym is. Each character put
 * out carries the source range it came from, in arrays that grow in step with the text.
 */
#include "LatinSpelling.h"

#include <algorithm>
#include <iterator>

#include "LatinLetters.h"

namespace Vexlora::Engine {

namespace {

// Capitals said as words, not letters.
constexpr std::u32string_view kSaidAsWords[] = {U"NASA", U"NATO", U"UNESCO", U"UNICEF", U"OPEC", U"COVID", U"LASER",
                                  U"RADAR", U"SARS", U"AIDS", U"ASEAN", U"FIFA", U"IKEA", U"LEGO", U"SIM", U"PIN", U"CAD"};

bool isCapital(char32_t c) { return c >= U'A' && c <= U'Z'; }

// The acronym starting at text[i]: its length, or 0.
std::size_t acronymAt(std::u32string_view text, std::size_t i, std::size_t begin, std::size_t end) {
  // Only the start of a run of letters counts. Without this, NASA would be passed over at its N
  // and then its tail ASA spelled out.
  if (i > begin && isLatinLetter(text[i - 1])) return 0;
  std::size_t j = i;
  while (j < end && isCapital(text[j])) ++j;
  // Two to five capitals with no Latin letter after them: GDP counts, a lone A or the GDP of GDPs
  // does not.
  if (j - i < 2 || j - i > 5 || (j < end && isLatinLetter(text[j]))) return 0;
  const std::u32string_view word = text.substr(i, j - i);
  return std::find(std::begin(kSaidAsWords), std::end(kSaidAsWords), word) == std::end(kSaidAsWords) ? j - i : 0;
}

}  // namespace

bool hasAcronym(std::u32string_view text, std::size_t begin, std::size_t end) {
  for (std::size_t i = begin; i < end && i < text.size(); ++i) {
    if (acronymAt(text, i, begin, std::min(end, text.size()))) return true;
  }
  return false;
}

SpokenText spelledLatin(std::u32string_view text, std::size_t begin, std::size_t end) {
  end = std::min(end, text.size());
  SpokenText spoken;
  auto put = [&spoken](char32_t c, std::size_t from, std::size_t to) {
    spoken.text.push_back(c);
    spoken.sourceBegin.push_back(static_cast<std::uint32_t>(from));
    spoken.sourceEnd.push_back(static_cast<std::uint32_t>(to));
  };
  for (std::size_t i = begin; i < end;) {
    if (const std::size_t length = acronymAt(text, i, begin, end)) {
      for (std::size_t k = i; k < i + length; ++k) {
        // An added space takes the range of the letter after it: WHO at 0 becomes "W H O", where
        // the first space and the H both lead back to [1, 2).
        if (k > i) put(U' ', k, k + 1);
        put(text[k], k, k + 1);
      }
      i += length;
      continue;
    }
    put(text[i], i, i + 1);
    ++i;
  }
  return spoken;
}

}  // namespace Vexlora::Engine
