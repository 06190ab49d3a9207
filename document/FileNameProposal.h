// The file name the save dialogs propose from the text area's selection: a
// selection may be a whole paragraph, with line breaks, slashes and control
// characters, and far longer than a file name may be.
#pragma once

#include <QString>

namespace Vexlora {

class FileNameProposal {
 public:
  static constexpr qsizetype kMaxCharacters = 100;

  // The first line of `selection` that has any text, without "/" and
  // control characters, trimmed, at most kMaxCharacters characters (a
  // character outside the BMP counts one and is never cut in half). Empty
  // when nothing usable is left.
  static QString fromSelection(const QString& selection);
};

}  // namespace Vexlora
