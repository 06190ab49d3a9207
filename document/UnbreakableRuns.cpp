#include "UnbreakableRuns.h"

namespace Vexlora {

namespace {

// Spaces and line ends, and the scripts a line may break between any two
// characters of (CJK ideographs, kana, Hangul syllables, full-width forms,
// and anything outside the BMP, mostly ideographs and emoji): a cheap view
// of the Unicode line breaking rules that never calls a breakable line
// unbreakable for long.
bool allowsBreak(QChar c) {
  const char16_t u = c.unicode();
  return c.isSpace() || u == 0x2028 || u == 0x2029 || (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF) ||
         (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF) || c.isSurrogate();
}

}  // namespace

bool hasUnbreakableRun(QStringView text, qsizetype limit) {
  qsizetype run = 0;
  for (const QChar c : text) {
    run = allowsBreak(c) ? 0 : run + 1;
    if (run > limit) return true;
  }
  return false;
}

}  // namespace Vexlora
