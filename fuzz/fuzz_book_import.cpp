// Imports arbitrary bytes as a book of each kind the program opens (EPUB,
// FB2, HTML, DOCX, ODT, PDF: the first byte picks the kind, the rest is the
// file), and checks what every import must give: either a refusal with a
// message, or a text whose chapters all point into it, in reading order.
// A book's archive, XML and PDF come from strangers; nothing in them may
// crash the importer or make it read or write out of bounds.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "BookImporter.h"
#include "ImportControl.h"

namespace {

const char* const kKinds[] = {"epub", "fb2", "html", "docx", "odt", "pdf"};

void checkBook(const Vexlora::ImportedBook& book) {
  qsizetype previous = 0;
  for (const Vexlora::BookChapter& chapter : book.chapters) {
    if (chapter.position < 0 || chapter.position > book.text.size()) std::abort();
    if (chapter.position < previous) std::abort();
    if (chapter.level < 1) std::abort();
    previous = chapter.position;
  }
}

}  // namespace

// The PDF reader is a module found beside the program, as the application knows it.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication application(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static QTemporaryDir folder;
  const QString path =
      folder.path() + QStringLiteral("/book.") + QLatin1String(kKinds[data[0] % (sizeof kKinds / sizeof *kKinds)]);
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write(reinterpret_cast<const char*>(data + 1), static_cast<qint64>(size - 1));
  }
  Vexlora::ImportControl control;
  try {
    checkBook(Vexlora::BookImporter::import(path, control));
  } catch (const std::runtime_error&) {
    // A refusal: damaged, protected, empty or too large. That is an answer.
  }
  return 0;
}
