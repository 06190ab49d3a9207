// OpenDocument text (.odt): the body's paragraphs, lists and tables in order,
// its headings (text:h with their outline level) as chapters. A footnote is
// read after the paragraph that refers to it; a generated table of contents
// and tracked deletions are not read.
#pragma once

#include <QString>

#include "ImportedBook.h"

namespace Vexlora {

class ImportControl;

class OdtImporter {
 public:
  // Throws std::runtime_error with a message for the user, or ImportCancelled.
  static ImportedBook import(const QString& path, ImportControl& control);
};

}  // namespace Vexlora
