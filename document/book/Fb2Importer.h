// FictionBook 2 (.fb2): the bodies' sections in order, each section's title
// a chapter at its depth; the notes body follows the text. Embedded pictures
// (base64 <binary>) are passed over.
#pragma once

#include <QString>

#include "ImportedBook.h"

namespace Vexlora {

class ImportControl;

class Fb2Importer {
 public:
  // Throws std::runtime_error with a message for the user, or ImportCancelled.
  static ImportedBook import(const QString& path, ImportControl& control);
};

}  // namespace Vexlora
