// The words around a number that tell how it is said: after 拨打 or before
// 房间 a number is a code said digit by digit (110, 302房间), after 比分 a
// colon is 比 (3:2), not the colon of a time.
#pragma once

#include <string_view>

#include "ChineseIntegers.h"

namespace Vexlora::Engine {

// Whether the digits of run are a code (telephone, emergency, room, postal,
// train, flight or plate number, an account or an id) by what is written
// around them.
bool isCodeByContext(std::u32string_view text, DigitSpan run);

// Whether run counts something by what is written around it: after 第 or
// before a unit or a measure word (第12345678901位, 11000000000吨).
bool isQuantityByContext(std::u32string_view text, DigitSpan run);

// Whether a dash after run joins the two sides of a score (比分是3-1).
bool isScoreByContext(std::u32string_view text, DigitSpan run);

// Whether a colon after run joins the two sides of a score or ratio.
bool isRatioByContext(std::u32string_view text, DigitSpan run);

}  // namespace Vexlora::Engine
