// Splits a text into the stretches the Mandarin voice gives to different
// espeak-ng voices: Latin words (letters, with digits and apostrophes inside,
// e.g. "Win10", "don't") and the Chinese text around them.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace Vexlora::Engine {

enum class ScriptKind { Chinese, Latin };

struct ScriptRun {
  std::size_t begin = 0;  // code point index, inclusive
  std::size_t end = 0;    // exclusive
  ScriptKind kind = ScriptKind::Chinese;
  bool operator==(const ScriptRun&) const = default;
};

// The runs cover the text from start to end, in order, none empty, and
// neighbours differ in kind. Latin words separated only by ASCII characters
// (spaces, punctuation, numbers) form one run, so an English phrase is read
// as a phrase; everything else (Chinese, digits and punctuation on their own,
// numbers with a unit such as "5km" or "25°C", other scripts) is a Chinese
// run.
std::vector<ScriptRun> splitScriptRuns(std::u32string_view text);

}  // namespace Vexlora::Engine
