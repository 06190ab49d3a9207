/*
 * Builds the synthesizer's text from the reading parts and records for each of its characters
 * which stretch of the user's text it came from.
 */
#include "SpokenText.h"

#include <algorithm>

namespace Vexlora::Engine {

std::pair<std::size_t, std::size_t> SpokenText::source(std::size_t begin, std::size_t length) const {
  // A length of 0 counts as 1, and a stretch running past the end is cut to the last character.
  const std::size_t last = std::min(begin + std::max<std::size_t>(length, 1), text.size()) - 1;
  const std::size_t from = sourceBegin[begin];
  return {from, std::max<std::size_t>(sourceEnd[last], from + 1)};
}

SpokenText spokenText(std::u32string_view text, const std::vector<ReadingPart>& parts) {
  SpokenText spoken;
  auto put = [&spoken](char32_t c, std::size_t begin, std::size_t end) {
    spoken.text.push_back(c);
    spoken.sourceBegin.push_back(static_cast<std::uint32_t>(begin));
    spoken.sourceEnd.push_back(static_cast<std::uint32_t>(end));
  };
  for (const ReadingPart& part : parts) {
    if (part.pinyin.empty()) {
      for (std::size_t i = part.begin; i < part.end && i < text.size(); ++i) put(text[i], i, i + 1);
      continue;
    }
    // The spaces and every pinyin character map to the whole part: "chong2 qing4" for [2, 4) gives
    // 14 entries, all [2, 4).
    put(U' ', part.begin, part.end);
    for (const char c : part.pinyin) put(static_cast<char32_t>(c), part.begin, part.end);
    put(U' ', part.begin, part.end);
  }
  return spoken;
}

}  // namespace Vexlora::Engine
