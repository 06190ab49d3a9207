/*
 * Sorts page furniture from text and wrapped lines from paragraph ends, by wording and geometry
 * alone. Running lines are counted over all pages before any is removed, so the order of pages
 * does not matter.
 */
#include "PdfLines.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace Vexlora {

namespace {

// "Chapter 3 - 41" becomes "Chapter # - #", so a header that changes only its numbers is counted
// as one.
QString withoutNumbers(const QString& line) {
  static const QRegularExpression kNumbers(QStringLiteral(R"(\d+)"));
  return QString(line).replace(kNumbers, QStringLiteral("#")).simplified();
}

bool isPageNumber(const QString& line) {
  static const QRegularExpression kPageNumber(
      QStringLiteral(R"(^[-–—\s]*(?:第\s*)?(?:page\s*)?\d+(?:\s*页)?(?:\s*(?:/|of)\s*\d+)?[-–—\s]*$)"),
      QRegularExpression::CaseInsensitiveOption);
  return kPageNumber.match(line).hasMatch();
}

}  // namespace

void PdfLines::dropRunningLines(QList<QList<PdfLine>>& pages) {
  QHash<QString, int> firsts, lasts;
  for (const QList<PdfLine>& lines : pages)
    if (lines.size() > 1) {
      ++firsts[withoutNumbers(lines.front().text)];
      ++lasts[withoutNumbers(lines.back().text)];
    }
  const bool repeats = pages.size() >= 3;
  // With 10 pages a line must repeat on 5, with 3 pages on 2.
  const auto running = [&](const QHash<QString, int>& counts, const PdfLine& line) {
    return isPageNumber(line.text) || (repeats && counts.value(withoutNumbers(line.text)) * 2 >= pages.size() &&
                                       counts.value(withoutNumbers(line.text)) >= 2);
  };
  for (QList<PdfLine>& lines : pages) {
    // The size is tested again after the first removal, so a page keeps at least one line.
    if (lines.size() > 1 && running(firsts, lines.front())) lines.removeFirst();
    if (lines.size() > 1 && running(lasts, lines.back())) lines.removeLast();
  }
}

bool PdfLines::breaksParagraph(const PdfLine& line, const PdfLine& next, double pageLeft, double pageRight) {
  const double size = std::max(1.0, line.height());
  if (next.top - line.bottom > size * 0.8) return true;    // a blank line between them
  if (next.left > pageLeft + size * 0.9) return true;       // the next one is indented
  return line.right < pageRight - size * 2.5;               // this one stops well short
}

}  // namespace Vexlora
