// A place the listener marked in a file, to come back to: the file, the
// position in its text, and the words there, as the list shows them.
#pragma once

#include <QString>

namespace Vexlora {

struct Bookmark {
  QString path;
  int position = 0;
  QString label;
  bool operator==(const Bookmark&) const = default;
};

}  // namespace Vexlora
