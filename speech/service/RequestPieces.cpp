#include "RequestPieces.h"

#include <algorithm>

#include "SentenceMarks.h"

namespace Vexlora {

namespace {

bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == 0x3000 || c == 0x00A0; }

bool isLineBreak(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2029 || c == 0x2028; }

using SentenceMarks::isAsciiEnd;
using SentenceMarks::isClosing;
using SentenceMarks::isFullWidthEnd;

// Whether a cut between text[cut - 1] and text[cut] ends a sentence or a line.
bool endsSentence(QStringView text, qsizetype cut) {
  const char16_t after = text[cut].unicode();
  if (isLineBreak(text[cut - 1].unicode())) return !isLineBreak(after) || after == u'\r';
  if (isClosing(after) || isFullWidthEnd(after)) return false;  // the mark's company follows
  qsizetype mark = cut - 1;
  while (mark > 0 && isClosing(text[mark].unicode())) --mark;
  const char16_t c = text[mark].unicode();
  return isFullWidthEnd(c) || (isAsciiEnd(c) && (isSpace(after) || isLineBreak(after)));
}

}  // namespace

RequestPieces::RequestPieces(qsizetype maxLength, qsizetype firstLength)
    : maxLength_(std::max<qsizetype>(maxLength, 2)), firstLength_(firstLength > 0 ? std::max<qsizetype>(firstLength, 2) : maxLength_) {}

qsizetype RequestPieces::pieceEnd(QStringView text, qsizetype begin) const {
  const qsizetype end = text.size();
  if (begin >= end) return end;
  const qsizetype length = begin == 0 ? firstLength_ : maxLength_;
  if (end - begin <= length) return end;
  const qsizetype last = begin + length;  // a cut here leaves text[last] for the next piece
  const qsizetype first = begin + length / 2;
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
