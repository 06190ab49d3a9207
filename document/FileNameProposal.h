// The file name the save dialogs propose from the text area's selection: a
// selection may be a whole paragraph, with line breaks, slashes and control
// characters, and far longer than a file name may be.
#pragma once

#include <QString>

namespace Vexlora {

class FileNameProposal {
 public:
  static constexpr qsizetype kMaxCharacters = 100;
  // File systems limit a name to 255 bytes, and names are stored in UTF-8,
  // where a Chinese character takes three: what a dialog proposes leaves
  // room for the extension it adds.
  static constexpr qsizetype kMaxNameBytes = 255;
  static constexpr qsizetype kMaxBytes = kMaxNameBytes - 15;

  // The first line of `selection` that has any text, without "/", control
  // characters and invisible format characters (the right-to-left override
  // U+202E that makes "txt.exe" look like "exe.txt", zero-width spaces and
  // joiners, byte-order marks), trimmed, at most kMaxCharacters characters
  // and `maxBytes` bytes of UTF-8 (a character outside the BMP counts one
  // and is never cut in half). Empty when nothing usable is left.
  static QString fromSelection(const QString& selection, qsizetype maxBytes = kMaxBytes);
};

}  // namespace Vexlora
