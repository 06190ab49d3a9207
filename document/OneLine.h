// Text for a field that is one line in a file: a subtitle, a playlist entry,
// a sound file's tag. A line break or other control character from the text
// would start a new entry or hide characters in a player; a file that holds
// them is what a reader of the file does not expect.
#pragma once

#include <QString>
#include <QStringView>

namespace Vexlora {

class OneLine {
 public:
  // `text` with every line break and tab (U+2028 and U+2029 as well) as a
  // blank and the other control characters (escape, NUL...) left out; runs
  // of blanks as one space, none at either end.
  static QString of(QStringView text);
};

}  // namespace Vexlora
