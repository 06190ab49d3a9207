// What the English voice is given for a Latin stretch of Chinese text:
// acronyms written in capitals (WHO, GDP, CEO) spelled letter by letter,
// real words left as words. Every spoken character leads back to the
// characters it stands for.
#pragma once

#include <cstddef>
#include <string_view>

#include "SpokenText.h"

namespace Vexlora::Engine {

// text[begin, end) for the English voice.
SpokenText spelledLatin(std::u32string_view text, std::size_t begin, std::size_t end);

// Whether text[begin, end) holds an acronym to spell.
bool hasAcronym(std::u32string_view text, std::size_t begin, std::size_t end);

}  // namespace Vexlora::Engine
