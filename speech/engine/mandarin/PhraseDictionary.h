// Words with the reading the user gave them (重庆 → chong2 qing4), found
// longest first in a text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Vexlora::Engine {

class PhraseDictionary {
 public:
  struct Match {
    std::size_t length = 0;      // characters of the phrase
    std::string_view syllables;  // one per character, separated by single spaces
  };

  // lines: "phrase<TAB>syllable syllable…\n", UTF-8. The text must outlive
  // the dictionary. Lines whose syllable count differs from their length are
  // ignored.
  explicit PhraseDictionary(std::string_view lines);

  // The longest phrase written at text[at], or nullopt.
  std::optional<Match> longestAt(std::u32string_view text, std::size_t at) const;
  std::size_t size() const { return phrases_.size(); }

 private:
  std::u32string keys_;  // every phrase, one after the other; the map's keys point into it
  std::unordered_map<std::u32string_view, std::string_view> phrases_;
  std::size_t longest_ = 0;
};

}  // namespace Vexlora::Engine
