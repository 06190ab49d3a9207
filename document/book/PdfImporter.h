// PDF books through Poppler (in a module loaded on first use): the text layer page by page, its lines joined
// back into paragraphs (a short line or an indented one ends a paragraph, a
// word hyphenated at a line's end is joined), running headers and footers
// and page numbers dropped, and the outline as the chapters. A PDF without a
// text layer (a scan) or locked with a password is refused.
#pragma once

#include <QString>

#include "ImportedBook.h"

namespace Vexlora {

class ImportControl;

class PdfImporter {
 public:
  // Throws std::runtime_error with a message for the user, or ImportCancelled.
  static ImportedBook import(const QString& path, ImportControl& control);
};

}  // namespace Vexlora
