// The PDF reader module: Poppler's text layer and outline, handed back as
// plain lines and entries (PdfContent.h). Built as a module of its own so
// that Poppler is loaded only when a PDF is opened.
#include <poppler-qt6.h>

#include <cmath>
#include <memory>

#include "PdfContent.h"

namespace {

using Vexlora::PdfContent;
using Vexlora::PdfLine;

// The words of the text layer in its reading order, gathered into lines by
// where they sit.
QList<PdfLine> linesOf(const Poppler::Page& page) {
  QList<PdfLine> lines;
  bool spaceAfter = false;
  for (const std::unique_ptr<Poppler::TextBox>& word : page.textList()) {
    const QRectF box = word->boundingBox();
    const QString text = word->text();
    const bool sameLine = !lines.isEmpty() && box.left() >= lines.back().left - 1 &&
                          std::abs(box.center().y() - (lines.back().top + lines.back().bottom) / 2) <
                              std::max(box.height(), lines.back().height()) / 2;
    if (!sameLine) {
      lines.append({text, box.left(), box.right(), box.top(), box.bottom()});
    } else {
      PdfLine& line = lines.back();
      if (spaceAfter) line.text += u' ';
      line.text += text;
      line.right = std::max(line.right, box.right());
      line.top = std::min(line.top, box.top());
      line.bottom = std::max(line.bottom, box.bottom());
    }
    spaceAfter = word->hasSpaceAfter();
  }
  return lines;
}

void addOutline(const QList<Poppler::OutlineItem>& items, int level, PdfContent& content) {
  for (const Poppler::OutlineItem& item : items) {
    const QSharedPointer<const Poppler::LinkDestination> destination = item.destination();
    content.outline.append({item.name(), level, destination ? destination->pageNumber() - 1 : -1});
    if (item.hasChildren()) addOutline(item.children(), level + 1, content);
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void vexloraReadPdf(const QString& path,
                                                                     const std::function<void(int, int)>& progress,
                                                                     PdfContent& content) {
  const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
  if (document && document->isLocked()) {
    content.status = PdfContent::Status::Locked;
    return;
  }
  const int count = document ? document->numPages() : 0;
  if (count <= 0) {
    content.status = PdfContent::Status::Damaged;
    return;
  }
  for (int i = 0; i < count; ++i) {
    const std::unique_ptr<Poppler::Page> page = document->page(i);
    content.pages.append(page ? linesOf(*page) : QList<PdfLine>());
    progress(i + 1, count);
  }
  addOutline(document->outline(), 1, content);
  content.title = document->info(QStringLiteral("Title"));
}
