#pragma once

#include <QString>
#include <QStringView>

namespace Vexlora {

// Line-break normalisation shared by the file codec and the text area helpers.
class LineBreaks {
 public:
  // `text` with every line break replaced by `lineBreak`: a CR LF pair is one
  // break, a lone CR and a lone LF are one break each (so LF CR is two).
  static QString normalized(const QString& text, QStringView lineBreak);
};

}  // namespace Vexlora
