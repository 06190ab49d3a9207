// The words of Mandarin with their frequencies, parts of speech and readings,
// and every character's most frequent reading: what segmentation and reading
// look up. The built-in tables are one large text searched in place; loading
// only indexes its lines (a few milliseconds), so the engine starts at once.
#pragma once

#include <cstddef>
#include <cstdint>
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

  // The tables built into the engine; indexed on first use.
  static const Lexicon& builtIn();

  // words and characters in the formats of LexiconData.h; both must outlive
  // the lexicon. Lines that do not fit the format are skipped.
  Lexicon(std::string_view words, std::string_view characters);

  // The word spelled by utf8 exactly, or nullopt.
  std::optional<Word> find(std::string_view utf8) const;
  // Whether some word begins with utf8 (itself included).
  bool hasWordStartingWith(std::string_view utf8) const;
  // The most frequent reading of c; empty when the table has no reading for it.
  std::string_view characterReading(char32_t c) const;

  double logTotal() const { return logTotal_; }
  std::size_t maxWordLength() const { return maxWordLength_; }  // in characters
  std::size_t size() const { return lines_.size(); }

 private:
  std::string_view keyOf(std::size_t line) const;
  std::size_t lowerBound(std::string_view utf8) const;

  std::string_view words_;
  std::vector<std::uint32_t> lines_;  // byte offset of every line
  std::unordered_map<char32_t, std::string_view> characters_;
  double logTotal_ = 0;
  std::size_t maxWordLength_ = 1;
};

}  // namespace Vexlora::Engine
