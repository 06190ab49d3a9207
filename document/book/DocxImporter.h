// Word documents (.docx): the body's paragraphs and tables in order, headings
// (paragraphs whose style, or the paragraph itself, has an outline level, or
// whose style is named "heading N") as chapters; footnotes and endnotes
// follow the body.
#pragma once

#include <QString>

#include "ImportedBook.h"

namespace Vexlora {

class ImportControl;

class DocxImporter {
 public:
  // Throws std::runtime_error with a message for the user, or ImportCancelled.
  static ImportedBook import(const QString& path, ImportControl& control);
};

}  // namespace Vexlora
