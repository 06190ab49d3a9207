// Where the text for a neural voice is cut: after each sentence, so that the
// first sentence is heard as soon as it is generated (a neural model takes a
// noticeable share of real time), and never into pieces so long that one
// takes many seconds to generate: a piece is not interrupted once begun, and
// the program takes an engine silent for 10 s as hung.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace Vexlora::Engine {

inline constexpr std::size_t kMaxSentenceLength = 120;

// The end (exclusive) of the piece starting at begin: just past the first
// sentence end (。！？!?；;… or a line break, ASCII marks only before
// whitespace, with the closing quotes after it), or, when none comes within
// maxLength code points, the best cut TextPieces finds there.
std::size_t sentenceEnd(std::u32string_view text, std::size_t begin, std::size_t maxLength = kMaxSentenceLength);

// The words of text[begin, end) for the follow-along mark, as [begin, end)
// pairs: each Han character (or other letter of a script without spaces) on
// its own, Latin words and numbers whole; spaces and punctuation left out.
std::vector<std::pair<std::size_t, std::size_t>> markedWords(std::u32string_view text, std::size_t begin,
                                                             std::size_t end);

}  // namespace Vexlora::Engine
