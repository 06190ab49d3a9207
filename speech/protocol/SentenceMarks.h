// The marks that end a sentence, for the two places that cut a text at
// sentence ends: the program, which sends a long text in pieces, and the
// engine, which renders a text piece by piece. Full-width marks end a
// sentence wherever they stand, their ASCII forms only before whitespace
// ("3.5", "e.g" go on); closing quotes and brackets stay with the mark
// before them (。” ends where ” does).
#pragma once

namespace Vexlora::SentenceMarks {

constexpr bool isClosing(char32_t c) {
  switch (c) {
    case U'"': case U'\'': case U')': case U']': case 0x201D: case 0x2019: case 0x300D: case 0x300F:
    case 0x3011: case 0x300B: case 0x3009: case 0xFF09: case 0xFF3D:
      return true;
    default:
      return false;
  }
}

// 。！？；…．
constexpr bool isFullWidthEnd(char32_t c) {
  switch (c) {
    case 0x3002: case 0xFF01: case 0xFF1F: case 0xFF1B: case 0x2026: case 0xFF0E:
      return true;
    default:
      return false;
  }
}

// . ! ? ; — a sentence end only before whitespace.
constexpr bool isAsciiEnd(char32_t c) { return c == U'.' || c == U'!' || c == U'?' || c == U';'; }

}  // namespace Vexlora::SentenceMarks
