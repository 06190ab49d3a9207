/*
 * Looks up words and single characters in two text tables, one entry a line with fields separated
 * by tabs. Nothing is indexed until the first lookup: lines() then records where each word's line
 * starts and which lines share a first character, and characterReading() fills its own map. Each
 * index is built under call_once, so const lookups from several threads can share one lexicon. A
 * word search narrows a range of lines by binary search, which needs the word table sorted by the
 * bytes of its keys.
 */
#include "Lexicon.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>

#include "LexiconData.h"
#include "PreparedText.h"

namespace Vexlora::Engine {

namespace {

// Cuts the next field off rest. After the last field rest is empty, so further calls give empty
// fields instead of running past the end.
std::string_view field(std::string_view& rest) {
  const std::size_t tab = std::min(rest.find('\t'), rest.size());
  const std::string_view f = rest.substr(0, tab);
  rest.remove_prefix(std::min(tab + 1, rest.size()));
  return f;
}

// The first code point of a UTF-8 text (its bytes are trusted: the tables are ours).
char32_t firstCharacter(std::string_view utf8) {
  // The lead byte gives the length and the top bits, and each further byte adds six: E8 A7 A3
  // starts with 8, then 0x227, then 0x89E3 (解).
  const auto lead = static_cast<unsigned char>(utf8[0]);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
  for (std::size_t i = 1; i < length && i < utf8.size(); ++i) c = (c << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
  return c;
}

}  // namespace

const Lexicon& Lexicon::builtIn() {
  static const Lexicon lexicon{std::string_view(kLexiconWords), std::string_view(kCharacterDefaults),
                               kLexiconTotalFrequency, static_cast<std::size_t>(kLexiconLongestWord)};
  return lexicon;
}

// The lower limits keep the logarithm finite and the longest word at one character or more, even
// for an empty table.
Lexicon::Lexicon(std::string_view words, std::string_view characters, double totalFrequency, std::size_t longestWord)
    : words_(words),
      characterText_(characters),
      logTotal_(std::log(std::max(totalFrequency, 1.0))),
      maxWordLength_(std::max<std::size_t>(longestWord, 1)) {}

const std::vector<std::uint32_t>& Lexicon::lines() const {
  std::call_once(linesMade_, [this] {
    lines_.reserve(words_.size() / 14);
    char32_t previousFirst = 0;
    for (std::size_t at = 0; at < words_.size();) {
      const void* end = std::memchr(words_.data() + at, '\n', words_.size() - at);
      const std::size_t next = end ? static_cast<std::size_t>(static_cast<const char*>(end) - words_.data()) + 1 : words_.size();
      // An empty line is only its newline and gets no entry; firstCharacter needs at least one
      // byte.
      if (next - at > 1) {
        // The lines of each first character, so that a search starts among them.
        const char32_t first = firstCharacter(words_.substr(at));
        // A new first character closes the group before it. Lines with the same first character
        // must stand together, since a second group would replace the range of the first.
        if (first != previousFirst) {
          if (previousFirst) byFirst_[previousFirst].end = lines_.size();
          byFirst_[first] = {lines_.size(), lines_.size()};
          previousFirst = first;
        }
        // Offsets are kept in 32 bits, which limits the table to 4 GiB.
        lines_.push_back(static_cast<std::uint32_t>(at));
      }
      at = next;
    }
    // No further character comes to close the last group, so it is closed here.
    if (previousFirst) byFirst_[previousFirst].end = lines_.size();
  });
  return lines_;
}

// The search for the tab does not stop at a line's end, so every line needs a tab after its word.
std::string_view Lexicon::keyAt(std::size_t offset) const {
  const char* begin = words_.data() + offset;
  const void* tab = std::memchr(begin, '\t', words_.size() - offset);
  return {begin, tab ? static_cast<std::size_t>(static_cast<const char*>(tab) - begin) : words_.size() - offset};
}

// Narrows range to the words that begin with utf8, whether or not utf8 is itself a word. A caller
// can pass the same range again with a longer text that begins with utf8, and only those lines are
// searched.
std::optional<Lexicon::Word> Lexicon::find(std::string_view utf8, Range& range) const {
  const std::vector<std::uint32_t>& all = lines();
  // A range over all lines means a new search, which can jump straight to the group of its first
  // character; a narrowed range is used as it is.
  if (range.begin == 0 && range.end == all.size() && !utf8.empty()) {
    const auto found = byFirst_.find(firstCharacter(utf8));
    if (found == byFirst_.end()) {
      range = {0, 0};
      return std::nullopt;
    }
    range = found->second;
  }
  auto index = [&all](auto it) { return static_cast<std::size_t>(it - all.begin()); };
  const auto begin = all.begin() + static_cast<std::ptrdiff_t>(range.begin);
  const auto end = all.begin() + static_cast<std::ptrdiff_t>(range.end);
  // The words starting with utf8 follow each other: from the first not less
  // than utf8 to the first whose beginning is greater.
  const auto first = std::partition_point(begin, end, [&](std::uint32_t line) { return keyAt(line) < utf8; });
  // Comparing only as many bytes as utf8 has makes every longer word with that beginning count as
  // equal, so 解决 stays in the range for 解.
  const auto last =
      std::partition_point(first, end, [&](std::uint32_t line) { return keyAt(line).substr(0, utf8.size()) <= utf8; });
  range = {index(first), index(last)};
  // The exact word sorts before its longer forms, so if it exists it is the first line of the
  // range.
  if (first == last || keyAt(*first) != utf8) return std::nullopt;

  std::string_view rest = words_.substr(*first);
  rest = rest.substr(0, rest.find('\n'));
  field(rest);
  const std::string_view frequency = field(rest);
  // from_chars leaves the value alone when it cannot read a number, so such a word counts as
  // frequency 1, with logarithm 0.
  double value = 1;
  std::from_chars(frequency.data(), frequency.data() + frequency.size(), value);
  Word word;
  word.logFrequency = std::log(std::max(value, 1.0));
  word.tag = field(rest);
  word.syllables = field(rest);
  return word;
}

std::optional<Lexicon::Word> Lexicon::find(std::string_view utf8) const {
  Range range = all();
  return find(utf8, range);
}

// Gives the reading listed for a single character, or an empty view when it has none.
std::string_view Lexicon::characterReading(char32_t c) const {
  std::call_once(charactersMade_, [this] {
    std::string_view characters = characterText_;
    while (!characters.empty()) {
      const std::size_t end = std::min(characters.find('\n'), characters.size());
      std::string_view rest = characters.substr(0, end);
      characters.remove_prefix(std::min(end + 1, characters.size()));
      const std::string_view syllable = field(rest);
      if (syllable.empty()) continue;
      // Each line is a syllable and then all its characters. A character listed under several
      // syllables keeps the first, as emplace does not replace.
      for (const char32_t ch : decodeUtf8(rest)) characters_.emplace(ch, syllable);
    }
  });
  const auto found = characters_.find(c);
  return found == characters_.end() ? std::string_view() : found->second;
}

}  // namespace Vexlora::Engine
