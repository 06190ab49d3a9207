// Stage of the Mandarin reading: polyphonic characters standing as words of
// their own, which the lexicon reads only with their most frequent reading,
// get the reading the learned model gives them in their sentence. It runs
// before the context rules, so a rule that holds still has the last word,
// and it leaves words of the lexicon, numbers and the user's entries alone.
#pragma once

#include <string_view>
#include <vector>

#include "../ReadingTokens.h"

namespace Vexlora::Engine {

class PolyphoneModel;

void choosePolyphoneReadings(std::u32string_view text, std::vector<ReadingToken>& tokens, const PolyphoneModel& model);

}  // namespace Vexlora::Engine
