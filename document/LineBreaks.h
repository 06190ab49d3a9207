#pragma once

#include <QString>
#include <QStringView>

namespace Vexlora {

// How a text file separates its lines. A file that mixes kinds, and a file
// without any line break, is written with CR LF.
enum class LineBreak { CrLf, Lf, Cr };

// Line-break normalisation shared by the file codec and the text area helpers.
class LineBreaks {
 public:
  // `text` with every line break replaced by `lineBreak`: a CR LF pair is one
  // break, a lone CR and a lone LF are one break each (so LF CR is two).
  static QString normalized(const QString& text, QStringView lineBreak);

  // The kind every line break of `text` has; CrLf when they differ or there
  // are none.
  static LineBreak styleOf(QStringView text);
  // The characters of a line break of that kind.
  static QStringView characters(LineBreak lineBreak);
};

}  // namespace Vexlora
