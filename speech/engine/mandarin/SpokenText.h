// The text handed to a synthesizer when it differs from the user's text (the
// Mandarin voice reads some of it as pinyin), with the way back: for every
// code point of it, the stretch of the user's text it stands for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "MandarinReading.h"

namespace Vexlora::Engine {

struct SpokenText {
  std::u32string text;
  std::vector<std::uint32_t> sourceBegin;  // per code point of text
  std::vector<std::uint32_t> sourceEnd;

  // The stretch of the user's text that text[begin, begin + length) stands
  // for. begin < text.size().
  std::pair<std::size_t, std::size_t> source(std::size_t begin, std::size_t length) const;
};

// Parts read as written keep their characters; a pinyin part is written
// between spaces so its syllables are words of their own.
SpokenText spokenText(std::u32string_view text, const std::vector<ReadingPart>& parts);

}  // namespace Vexlora::Engine
