// Stage of the Mandarin reading: the learned model speaks only where the
// front end is not sure. A polyphonic character standing as a word of its
// own, which no context rule with conditions has settled, keeps its default
// reading (the lexicon's most frequent one, or a rule's fallback) unless the
// model finds another reading more probable than that one by the
// character's margin. Words of the lexicon, numbers, names and the user's
// entries are never touched. It runs after the context rules.
#pragma once

#include <string_view>
#include <vector>

#include "../ReadingTokens.h"

namespace Vexlora::Engine {

class PolyphoneModel;

void choosePolyphoneReadings(std::u32string_view text, std::vector<ReadingToken>& tokens, const PolyphoneModel& model);

}  // namespace Vexlora::Engine
