// The words of Mandarin with their frequencies, parts of speech and readings,
// and every character's most frequent reading: what segmentation and reading
// look up. The word table is one large sorted text searched in place by
// halving; the only thing made at run time is the list of its line starts
// (a few milliseconds, on first use), so the engine starts at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Vexlora::Engine {

class Lexicon {
 public:
  struct Word {
    double logFrequency = 0;     // natural logarithm of the word's frequency
    std::string_view tag;        // jieba's part of speech: "v", "n", "ud"…
    std::string_view syllables;  // one per character; empty: the characters' own readings
  };

  // Lines of words between two halvings: what a search looks at next.
  struct Range {
    std::size_t begin = 0;  // lines of the table, sorted by their words
    std::size_t end = 0;
  };

  // The tables built into the engine.
  static const Lexicon& builtIn();

  // words and characters in the formats of LexiconData.h; both must outlive
  // the lexicon. words must be sorted by their UTF-8 bytes.
  Lexicon(std::string_view words, std::string_view characters, double totalFrequency, std::size_t longestWord);

  // The whole table, to start a search with.
  Range all() const { return {0, lines().size()}; }
  // Looks up utf8 among the words of range (which must hold every word
  // starting with utf8 minus its last character). Returns the word when
  // utf8 is one, and narrows range to the words that start with utf8.
  std::optional<Word> find(std::string_view utf8, Range& range) const;
  std::optional<Word> find(std::string_view utf8) const;

  // The most frequent reading of c; empty when the table has no reading for it.
  std::string_view characterReading(char32_t c) const;

  double logTotal() const { return logTotal_; }
  std::size_t maxWordLength() const { return maxWordLength_; }  // in characters

 private:
  const std::vector<std::uint32_t>& lines() const;
  std::string_view keyAt(std::size_t offset) const;  // the word of the line starting at offset

  std::string_view words_;
  std::string_view characterText_;
  mutable std::once_flag linesMade_;
  mutable std::vector<std::uint32_t> lines_;  // byte offset of every line
  mutable std::unordered_map<char32_t, Range> byFirst_;  // lines by the first character of their word
  mutable std::once_flag charactersMade_;
  mutable std::unordered_map<char32_t, std::string_view> characters_;  // filled on first use
  double logTotal_ = 0;
  std::size_t maxWordLength_ = 1;
};

}  // namespace Vexlora::Engine
