// What counts as a Latin letter or digit in the engine's text handling: the
// words the Mandarin voice reads in English, and the words a long text is
// never cut inside.
#pragma once

namespace Vexlora::Engine {

// ASCII letters and the Latin-1 Supplement and Latin Extended-A/B letters
// (café, naïve, Łódź).
inline bool isLatinLetter(char32_t c) {
  if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')) return true;
  return c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7;
}

inline bool isAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

}  // namespace Vexlora::Engine
