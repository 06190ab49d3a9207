#include "FileNameProposal.h"

#include <QStringList>

namespace Vexlora {
namespace {

bool isLineBreak(QChar c) {
  return c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// Characters a file name must not hold, or that only confuse in one: format
// characters are invisible and can make a name read other than it is.
bool isDropped(char32_t c) {
  const QChar::Category category = QChar::category(c);
  return c == u'/' || category == QChar::Other_Control || category == QChar::Other_Format;
}

qsizetype utf8Bytes(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

}  // namespace

QString FileNameProposal::fromSelection(const QString& selection, qsizetype maxBytes) {
  QString line;
  qsizetype start = 0;
  while (start < selection.size()) {
    qsizetype end = start;
    while (end < selection.size() && !isLineBreak(selection[end])) ++end;
    line = selection.sliced(start, end - start).trimmed();
    if (!line.isEmpty()) break;
    start = end + 1;
  }
  QString name;
  qsizetype characters = 0, bytes = 0;
  for (const char32_t c : line.toUcs4()) {
    if (isDropped(c)) continue;
    if (characters == kMaxCharacters || bytes + utf8Bytes(c) > maxBytes) break;
    name += QString::fromUcs4(&c, 1);
    ++characters;
    bytes += utf8Bytes(c);
  }
  return name.trimmed();
}

}  // namespace Vexlora
