// The lines of text on a PDF page, as the reader module rebuilds them from
// the words of its text layer, with where each line sits: the geometry
// tells a paragraph's end (a short line, an indented next line, a gap) from
// a line that was only wrapped.
#pragma once

#include <QList>
#include <QString>

namespace Vexlora {

struct PdfLine {
  QString text;
  double left = 0, right = 0, top = 0, bottom = 0;  // in points
  double height() const { return bottom - top; }
};

class PdfLines {
 public:
  // Drops the running headers and footers (a first or last line that, with
  // its numbers ignored, repeats on at least half the pages) and lines that
  // are only a page number. Needs three pages or more to tell a header.
  static void dropRunningLines(QList<QList<PdfLine>>& pages);

  // Whether `next` starts a new paragraph after `line`, given the widest
  // extent of the page's lines.
  static bool breaksParagraph(const PdfLine& line, const PdfLine& next, double pageLeft, double pageRight);
};

}  // namespace Vexlora
