// What is written around a number that changes how all of it is said: a
// plus before a country code (+886 加八八六), an era (公元 for AD1200 and
// 221BC), a time of day after it (9:30am 上午九点三十分, 7pm 下午七点), and a
// dash or a dot joining it to a name of letters (AES-256, H.265, COVID-19),
// which is no minus sign.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "ChineseNumbers.h"

namespace Vexlora::Engine {

// A number that its first characters (+, AD, a dash or a dot after a
// letter) make a country code, a year of our era or part of a name; nullopt
// when text[at] starts none of these.
std::optional<NumberReading> readPrefixedNumber(std::u32string_view text, std::size_t at);

// Adds what follows reading (am, pm, BC, AD) to it, the words said before
// the number; returns whether anything was added.
bool addTimeOrEraSuffix(std::u32string_view text, NumberReading& reading);

// The length of an era or time-of-day suffix (am, p.m., BC, AD) at
// text[at], when it ends a word; 0 when none is there.
std::size_t timeOrEraSuffixLength(std::u32string_view text, std::size_t at);

}  // namespace Vexlora::Engine
