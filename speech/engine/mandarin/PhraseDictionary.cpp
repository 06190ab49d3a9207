/*
 * Builds a hash map from phrase to reading out of tab-separated lines and looks phrases up by
 * trying ever shorter stretches of a text. Building takes two passes, because the map's keys are
 * views into one shared string that has to be complete before any view of it is taken.
 */
#include "PhraseDictionary.h"

#include <algorithm>
#include <vector>

#include "PreparedText.h"

namespace Vexlora::Engine {

PhraseDictionary::PhraseDictionary(std::string_view lines) {
  struct Entry {
    std::size_t keyBegin, keyLength;
    std::string_view syllables;
  };
  std::vector<Entry> entries;
  while (!lines.empty()) {
    const std::size_t lineEnd = std::min(lines.find('\n'), lines.size());
    const std::string_view line = lines.substr(0, lineEnd);
    lines.remove_prefix(std::min(lineEnd + 1, lines.size()));
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    const std::u32string phrase = decodeUtf8(line.substr(0, tab));
    const std::string_view syllables = line.substr(tab + 1);
    const auto count = static_cast<std::size_t>(std::count(syllables.begin(), syllables.end(), ' ')) + 1;
    if (phrase.empty() || count != phrase.size()) continue;
    // Positions rather than views are noted here, since appending to keys_ can move its buffer.
    entries.push_back({keys_.size(), phrase.size(), syllables});
    keys_ += phrase;
  }
  phrases_.reserve(entries.size());
  for (const Entry& e : entries) {
    // emplace leaves an existing key alone, so the first of two lines with the same phrase wins.
    phrases_.emplace(std::u32string_view(keys_).substr(e.keyBegin, e.keyLength), e.syllables);
    longest_ = std::max(longest_, e.keyLength);
  }
}

std::optional<PhraseDictionary::Match> PhraseDictionary::longestAt(std::u32string_view text, std::size_t at) const {
  if (at >= text.size()) return std::nullopt;
  // An empty dictionary has longest_ 0 and skips the loop.
  for (std::size_t length = std::min(longest_, text.size() - at); length >= 1; --length) {
    const auto found = phrases_.find(text.substr(at, length));
    if (found != phrases_.end()) return Match{length, found->second};
  }
  return std::nullopt;
}

}  // namespace Vexlora::Engine
