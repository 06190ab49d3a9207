// Numbers written with digits inside Chinese text, read the way a Chinese
// reader says them: 10086 → yi1 wan4 ling2 ba1 shi2 liu4, 3.5% → bai3 fen1
// zhi1 san1 dian3 wu3, 2016年 → er4 ling2 yi1 liu4 (年 stays in the text).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vexlora::Engine {

struct NumberReading {
  std::size_t end = 0;                 // index just past the expression
  std::vector<std::string> syllables;  // lowercase pinyin, tone digit 1–5, ü written v
};

// The number expression starting at text[at], or nullopt when none starts
// there. text is a stretch of Chinese text (no Latin words in it).
std::optional<NumberReading> readNumberAt(std::u32string_view text, std::size_t at);

}  // namespace Vexlora::Engine
