// What the PDF reader module takes out of a file: the lines of each page
// with their geometry, the outline and the title. Poppler, with the dozens
// of libraries it brings (a GUI toolkit, crypto, image codecs), lives only
// in that module, loaded the first time a PDF is opened: every start of the
// program and of vexlora-say was paying for it in start-up time and memory.
// The importer turns this into a book.
#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "PdfLines.h"

namespace Vexlora {

struct PdfOutlineEntry {
  QString title;
  int level = 1;  // 1 for the outline's top
  int page = -1;  // 0-based; -1 when it points nowhere
};

struct PdfContent {
  enum class Status { Read, Damaged, Locked };
  Status status = Status::Read;
  QList<QList<PdfLine>> pages;
  QList<PdfOutlineEntry> outline;  // in reading order, each entry before its children
  QString title;
};

// The module's one entry point, looked up by kPdfReaderSymbol. `progress`
// gets (pages read, pages) and may throw to cancel.
using PdfReaderFunction = void (*)(const QString& path, const std::function<void(int, int)>& progress,
                                   PdfContent& content);
inline constexpr char kPdfReaderSymbol[] = "vexloraReadPdf";
// The module's file name, beside the program or in its private folder.
inline constexpr char kPdfReaderModule[] = "vexlora-pdf.so";

}  // namespace Vexlora
