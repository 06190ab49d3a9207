#include "FileNameProposal.h"

#include <QStringList>

namespace Vexlora {
namespace {

bool isLineBreak(QChar c) {
  return c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// Characters a file name must not hold, or that only confuse in one.
bool isDropped(char32_t c) {
  return c == u'/' || QChar::category(c) == QChar::Other_Control || c == 0xFEFF;
}

}  // namespace

QString FileNameProposal::fromSelection(const QString& selection) {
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
  qsizetype characters = 0;
  for (const char32_t c : line.toUcs4()) {
    if (isDropped(c)) continue;
    if (characters == kMaxCharacters) break;
    name += QString::fromUcs4(&c, 1);
    ++characters;
  }
  return name.trimmed();
}

}  // namespace Vexlora
