#include "RequestPieces.h"

#include <algorithm>

namespace Vexlora {

namespace {

bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == 0x3000 || c == 0x00A0; }

bool isLineBreak(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2029 || c == 0x2028; }

// Quotes and brackets that close a sentence stay with its mark: 。” ends
// where ” does.
bool isClosing(char16_t c) {
  switch (c) {
    case u'"': case u'\'': case u')': case u']': case 0x201D: case 0x2019: case 0x300D: case 0x300F:
    case 0x3011: case 0x300B: case 0x3009: case 0xFF09: case 0xFF3D:
      return true;
    default:
      return false;
  }
}

// Full-width marks end a sentence wherever they stand; the ASCII ones only
// before whitespace, so that "3.5" and "e.g" stay whole.
bool isSentenceMark(char16_t c) {
  switch (c) {
    case 0x3002: case 0xFF01: case 0xFF1F: case 0xFF1B: case 0x2026: case 0xFF0E:
      return true;
    default:
      return false;
  }
}
bool isAsciiSentenceMark(char16_t c) { return c == u'.' || c == u'!' || c == u'?' || c == u';'; }

// Whether a cut between text[cut - 1] and text[cut] ends a sentence or a line.
bool endsSentence(QStringView text, qsizetype cut) {
  const char16_t after = text[cut].unicode();
  if (isLineBreak(text[cut - 1].unicode())) return !isLineBreak(after) || after == u'\r';
  if (isClosing(after) || isSentenceMark(after)) return false;  // the mark's company follows
  qsizetype mark = cut - 1;
  while (mark > 0 && isClosing(text[mark].unicode())) --mark;
  const char16_t c = text[mark].unicode();
  return isSentenceMark(c) || (isAsciiSentenceMark(c) && (isSpace(after) || isLineBreak(after)));
}

}  // namespace

RequestPieces::RequestPieces(qsizetype maxLength) : maxLength_(std::max<qsizetype>(maxLength, 2)) {}

qsizetype RequestPieces::pieceEnd(QStringView text, qsizetype begin) const {
  const qsizetype end = text.size();
  if (begin >= end) return end;
  if (end - begin <= maxLength_) return end;
  const qsizetype last = begin + maxLength_;  // a cut here leaves text[last] for the next piece
  const qsizetype first = begin + maxLength_ / 2;
  for (qsizetype cut = last; cut >= first; --cut) {
    if (endsSentence(text, cut)) return cut;
  }
  for (qsizetype cut = last; cut >= first; --cut) {
    if (isSpace(text[cut - 1].unicode())) return cut;
  }
  // A pair's two halves go together, or the engine would read two broken
  // characters for one whole one.
  return text[last - 1].isHighSurrogate() && text[last].isLowSurrogate() ? last - 1 : last;
}

}  // namespace Vexlora
