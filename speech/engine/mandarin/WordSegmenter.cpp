#include "WordSegmenter.h"

#include <limits>
#include <string>

#include "PreparedText.h"

namespace Vexlora::Engine {

namespace {

// One stretch of Han characters: every word the lexicon has at every
// position, then the best path from the end backwards.
void segmentHan(std::u32string_view text, std::size_t begin, std::size_t end, const Lexicon& lexicon,
                std::vector<Segment>& out) {
  const std::size_t n = end - begin;
  std::string utf8;
  std::vector<std::size_t> offsets;  // byte offset of every character, plus the end
  offsets.reserve(n + 1);
  for (std::size_t i = begin; i < end; ++i) {
    offsets.push_back(utf8.size());
    appendUtf8(utf8, text[i]);
  }
  offsets.push_back(utf8.size());

  // A character the lexicon lacks counts as a word seen once.
  const double unknown = -lexicon.logTotal();
  std::vector<double> best(n + 1, 0.0);
  std::vector<std::size_t> next(n + 1, n);
  std::vector<Lexicon::Word> chosen(n + 1);
  for (std::size_t i = n; i-- > 0;) {
    best[i] = -std::numeric_limits<double>::infinity();
    const std::size_t longest = std::min(lexicon.maxWordLength(), n - i);
    Lexicon::Range range = lexicon.all();
    for (std::size_t length = 1; length <= longest; ++length) {
      const std::string_view key(utf8.data() + offsets[i], offsets[i + length] - offsets[i]);
      const std::optional<Lexicon::Word> word = lexicon.find(key, range);
      if (word || length == 1) {
        const double score = (word ? word->logFrequency - lexicon.logTotal() : unknown) + best[i + length];
        if (score > best[i]) {
          best[i] = score;
          next[i] = i + length;
          chosen[i] = word.value_or(Lexicon::Word{});
        }
      }
      if (range.begin == range.end) break;  // no longer word starts with key
    }
  }
  for (std::size_t i = 0; i < n; i = next[i]) {
    out.push_back({begin + i, begin + next[i], chosen[i].tag, chosen[i].syllables});
  }
}

}  // namespace

bool isHanCharacter(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x20000 && c <= 0x3134F) ||
         (c >= 0xF900 && c <= 0xFAFF) || c == 0x3007;
}

std::vector<Segment> segmentWords(std::u32string_view text, std::size_t begin, std::size_t end, const Lexicon& lexicon) {
  std::vector<Segment> out;
  end = std::min(end, text.size());
  for (std::size_t i = begin; i < end;) {
    if (!isHanCharacter(text[i])) {
      out.push_back({i, i + 1, {}, {}});
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < end && isHanCharacter(text[j])) ++j;
    segmentHan(text, i, j, lexicon, out);
    i = j;
  }
  return out;
}

}  // namespace Vexlora::Engine
