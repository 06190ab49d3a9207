// EPUB 2 and 3 books: the parts of the spine in reading order, the chapters
// from the navigation document (EPUB 3) or the NCX (EPUB 2), else from the
// parts' headings. A book whose text is encrypted (DRM) is refused; fonts
// obfuscated the standard way are not text and do not count.
#pragma once

#include <QString>

#include "ImportedBook.h"

namespace Vexlora {

class ImportControl;

class EpubImporter {
 public:
  // Throws std::runtime_error with a message for the user, or ImportCancelled.
  static ImportedBook import(const QString& path, ImportControl& control);
};

}  // namespace Vexlora
