#include "PdfImporter.h"

#include <poppler-qt6.h>

#include <QFileInfo>
#include <stdexcept>

#include "BookText.h"
#include "ImportControl.h"
#include "PdfLines.h"

namespace Vexlora {

namespace {

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

// "compli-" + "cated" is one word; "二〇二〇-" + "2021" and "self-" + "Made" keep the hyphen.
bool joinsHyphenated(const QString& line, const QString& next) {
  return line.size() > 1 && line.back() == u'-' && line[line.size() - 2].isLetter() && !next.isEmpty() &&
         next.front().isLower();
}

void addOutline(const QList<Poppler::OutlineItem>& items, int level, const QList<qsizetype>& pageStarts,
                BookText& text) {
  for (const Poppler::OutlineItem& item : items) {
    const QSharedPointer<const Poppler::LinkDestination> destination = item.destination();
    const int page = destination ? destination->pageNumber() - 1 : -1;
    if (page >= 0 && page < pageStarts.size() - 1) {
      // The heading's own line on its page when it is found there, else the page's start.
      const qsizetype start = pageStarts[page], end = pageStarts[page + 1];
      qsizetype at = text.text().indexOf(item.name().simplified(), start);
      at = at >= 0 && at < end ? text.text().lastIndexOf(u'\n', at) + 1 : start;
      text.addChapter(item.name(), std::max(at, start), level);
    }
    if (item.hasChildren()) addOutline(item.children(), level + 1, pageStarts, text);
  }
}

}  // namespace

ImportedBook PdfImporter::import(const QString& path, ImportControl& control) {
  const QString name = QFileInfo(path).fileName();
  const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
  if (!document) fail(QStringLiteral("无法打开 PDF 文件“%1”：文件已损坏或不完整。").arg(name));
  if (document->isLocked()) fail(QStringLiteral("PDF 文件“%1”受密码保护，无法打开。").arg(name));
  const int count = document->numPages();
  if (count <= 0) fail(QStringLiteral("无法打开 PDF 文件“%1”：文件已损坏或不完整。").arg(name));

  QList<QList<PdfLine>> pages;
  qsizetype characters = 0;
  for (int i = 0; i < count; ++i) {
    const std::unique_ptr<Poppler::Page> page = document->page(i);
    pages.append(page ? PdfLines::of(*page) : QList<PdfLine>());
    for (const PdfLine& line : pages.back()) characters += line.text.size();
    control.advance(i + 1, count);
  }
  if (characters == 0)
    fail(QStringLiteral("PDF 文件“%1”没有文字层（可能是扫描的图片），无法朗读。").arg(name));
  PdfLines::dropRunningLines(pages);

  // The text block's edges over the whole book: a page that holds only a
  // short paragraph has no full line of its own to measure against.
  double left = 1e9, right = 0;
  for (const QList<PdfLine>& lines : pages)
    for (const PdfLine& line : lines) left = std::min(left, line.left), right = std::max(right, line.right);

  BookText text;
  QList<qsizetype> pageStarts;  // where each page's first line went; one more for the end
  const PdfLine* previous = nullptr;
  for (const QList<PdfLine>& lines : pages) {
    pageStarts.append(text.position());
    bool pageStart = true;
    for (const PdfLine& line : lines) {
      // Across a page break the gap between the lines means nothing: only an
      // indent or a short last line ends the paragraph.
      const bool newParagraph =
          !previous || (pageStart ? line.left > left + line.height() * 0.9 ||
                                        previous->right < right - previous->height() * 2.5
                                  : PdfLines::breaksParagraph(*previous, line, left, right));
      if (newParagraph) text.endParagraph();
      if (pageStart) pageStarts.back() = text.position();
      if (!newParagraph && joinsHyphenated(previous->text, line.text)) {
        // The hyphen is already in the text: take it back out.
        text.dropTrailingHyphen();
      } else if (!newParagraph) {
        text.append(u"\n");
      }
      text.append(line.text);
      previous = &line;
      pageStart = false;
    }
  }
  text.endParagraph();
  pageStarts.append(text.position());
  addOutline(document->outline(), 1, pageStarts, text);
  return text.finish(document->info(QStringLiteral("Title")));
}

}  // namespace Vexlora
