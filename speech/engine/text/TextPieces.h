// Where a long text is cut into the pieces a synthesizer is handed one at a
// time, so that the first sound never waits for work on the whole text and a
// cancel is noticed between pieces.
#pragma once

#include <cstddef>
#include <string_view>

namespace Vexlora::Engine {

// At most this many code points per piece.
inline constexpr std::size_t kMaxPieceLength = 2000;

// Whether c is a blank a piece may be cut at: spaces, tabs, line ends and
// the ideographic space.
bool isBlank(char32_t c);

// The end (exclusive) of the piece of text [begin, end) that starts at begin:
// end itself when the rest fits in maxLength code points, else the last
// boundary within maxLength, the strongest one found in its last three
// quarters: a sentence or line end (with closing quotes after it), then a
// clause end, then whitespace, then any place that does not split a Latin
// word or a number. Always past begin when begin < end.
std::size_t pieceEnd(std::u32string_view text, std::size_t begin, std::size_t end,
                     std::size_t maxLength = kMaxPieceLength);

}  // namespace Vexlora::Engine
