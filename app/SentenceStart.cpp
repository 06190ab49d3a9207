#include "SentenceStart.h"

#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "SentenceMarks.h"

namespace Vexlora::SentenceStart {
namespace {

// Enough to see past closing quotes and blanks to the mark before them.
constexpr int kLookBack = 16;

bool isClauseMark(QChar c) {
  return c == u'，' || c == u'、' || c == u'：' || c == u',' || c == u':' || c == u'—';
}

bool isLineBreak(QChar c) {
  return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

}  // namespace

bool follows(const QString& before, bool clauses) {
  qsizetype i = before.size();
  bool blank = false;
  while (i > 0 && (before[i - 1].isSpace() || isLineBreak(before[i - 1]))) {
    if (isLineBreak(before[i - 1])) return true;
    blank = true;
    --i;
  }
  if (i == 0) return true;  // the start of the text
  const qsizetype markEnd = i;
  while (i > 1 && SentenceMarks::isClosing(before[i - 1].unicode())) --i;
  const char32_t mark = before[i - 1].unicode();
  if (SentenceMarks::isFullWidthEnd(mark)) return true;
  // "3.5" goes on; "rained. It" and "rained.) It" end.
  if (SentenceMarks::isAsciiEnd(mark) && (blank || i < markEnd)) return true;
  return clauses && isClauseMark(before[i - 1]);
}

bool at(const QTextDocument& document, int position, bool clauses) {
  QTextCursor before(const_cast<QTextDocument*>(&document));
  before.setPosition(std::max(0, position - kLookBack));
  before.setPosition(position, QTextCursor::KeepAnchor);
  return follows(before.selectedText(), clauses);
}

}  // namespace Vexlora::SentenceStart
