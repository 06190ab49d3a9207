#include "Lexicon.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "LexiconData.h"
#include "PreparedText.h"

namespace Vexlora::Engine {

namespace {

std::string_view field(std::string_view& rest) {
  const std::size_t tab = std::min(rest.find('\t'), rest.size());
  const std::string_view f = rest.substr(0, tab);
  rest.remove_prefix(std::min(tab + 1, rest.size()));
  return f;
}

std::size_t utf8Length(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

const Lexicon& Lexicon::builtIn() {
  static const Lexicon lexicon{std::string_view(kLexiconWords), std::string_view(kCharacterDefaults)};
  return lexicon;
}

Lexicon::Lexicon(std::string_view words, std::string_view characters) : words_(words) {
  double total = 0;
  std::string_view previous;
  for (std::size_t at = 0; at < words.size();) {
    const std::size_t end = std::min(words.find('\n', at), words.size());
    std::string_view rest = words.substr(at, end - at);
    const std::string_view key = field(rest);
    const std::string_view frequency = field(rest);
    double value = 0;
    std::from_chars(frequency.data(), frequency.data() + frequency.size(), value);
    // Out of order lines would break the search by halving: they are left out.
    if (!key.empty() && value > 0 && key > previous) {
      lines_.push_back(static_cast<std::uint32_t>(at));
      total += value;
      maxWordLength_ = std::max(maxWordLength_, utf8Length(key));
      previous = key;
    }
    at = end + 1;
  }
  logTotal_ = std::log(std::max(total, 1.0));

  while (!characters.empty()) {
    const std::size_t end = std::min(characters.find('\n'), characters.size());
    std::string_view rest = characters.substr(0, end);
    characters.remove_prefix(std::min(end + 1, characters.size()));
    const std::string_view syllable = field(rest);
    if (syllable.empty()) continue;
    for (const char32_t c : decodeUtf8(rest)) characters_.emplace(c, syllable);
  }
}

std::string_view Lexicon::keyOf(std::size_t line) const {
  const std::string_view rest = words_.substr(lines_[line]);
  return rest.substr(0, rest.find('\t'));
}

std::size_t Lexicon::lowerBound(std::string_view utf8) const {
  std::size_t low = 0, high = lines_.size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (keyOf(middle) < utf8) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

std::optional<Lexicon::Word> Lexicon::find(std::string_view utf8) const {
  const std::size_t line = lowerBound(utf8);
  if (line == lines_.size() || keyOf(line) != utf8) return std::nullopt;
  std::string_view rest = words_.substr(lines_[line]);
  rest = rest.substr(0, rest.find('\n'));
  field(rest);
  const std::string_view frequency = field(rest);
  double value = 1;
  std::from_chars(frequency.data(), frequency.data() + frequency.size(), value);
  Word word;
  word.logFrequency = std::log(value);
  word.tag = field(rest);
  word.syllables = field(rest);
  return word;
}

bool Lexicon::hasWordStartingWith(std::string_view utf8) const {
  const std::size_t line = lowerBound(utf8);
  return line < lines_.size() && keyOf(line).substr(0, utf8.size()) == utf8;
}

std::string_view Lexicon::characterReading(char32_t c) const {
  const auto found = characters_.find(c);
  return found == characters_.end() ? std::string_view() : found->second;
}

}  // namespace Vexlora::Engine
