// The one entry to importing a book: picks the importer by the file's kind
// (its name's extension, checked against its first bytes) and says which
// files are books at all, for the open dialog, the command line and drops.
#pragma once

#include <QString>
#include <QStringList>

#include "ImportedBook.h"

namespace Vexlora {

class ImportControl;

class BookImporter {
 public:
  // "*.epub", "*.fb2", … as the open dialog's 电子书 entry lists them.
  static QStringList patterns();
  // The open dialog's entry: "电子书 (*.epub *.fb2 …)".
  static QString filter();
  // Whether the file is opened as a book (by its name), not as plain text.
  static bool isBook(const QString& path);
  // Imports the book; runs on any thread. Throws std::runtime_error with a
  // message for the user, or ImportCancelled after control.cancel().
  static ImportedBook import(const QString& path, ImportControl& control);
};

}  // namespace Vexlora
