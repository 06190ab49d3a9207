#include "OneLine.h"

namespace Vexlora {

QString OneLine::of(QStringView text) {
  QString line;
  line.reserve(text.size());
  for (const QChar c : text) {
    if (c.isSpace())
      line += u' ';  // tabs, line breaks, U+2028 and U+2029 separate words
    else if (c.category() != QChar::Other_Control)
      line += c;
  }
  return line.simplified();
}

}  // namespace Vexlora
