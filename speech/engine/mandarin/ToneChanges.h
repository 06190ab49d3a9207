// The tone changes of 一 and 不, made on the readings of a text's words: yí
// and bú before a fourth tone, yì before the others; 一 keeps yī in numbers,
// ordinals and dates and at the end of a phrase; between a repeated verb both
// are neutral (看一看, 是不是).
#pragma once

#include <string_view>
#include <vector>

#include "ReadingTokens.h"

namespace Vexlora::Engine {

// text holds the tokens' characters at their positions.
void applyToneChanges(std::u32string_view text, std::vector<ReadingToken>& tokens);

}  // namespace Vexlora::Engine
