#include "PdfImporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <stdexcept>

#include "BookText.h"
#include "ImportControl.h"
#include "PdfContent.h"
#include "PdfLines.h"
#include "RadicalIdeographs.h"

namespace Vexlora {

namespace {

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

// "compli-" + "cated" is one word; "二〇二〇-" + "2021" and "self-" + "Made" keep the hyphen.
bool joinsHyphenated(const QString& line, const QString& next) {
  return line.size() > 1 && line.back() == u'-' && line[line.size() - 2].isLetter() && !next.isEmpty() &&
         next.front().isLower();
}

// The module is loaded once and kept: a program that opened one PDF is
// likely to open another.
PdfReaderFunction pdfReader() {
  static const PdfReaderFunction reader = [] {
    const QDir here(QCoreApplication::applicationDirPath());
    QString path = here.filePath(QLatin1String(kPdfReaderModule));
    if (!QFileInfo::exists(path))
      path = QDir::cleanPath(here.filePath(QStringLiteral(VEXLORA_PDF_MODULE_RELATIVE "/") + QLatin1String(kPdfReaderModule)));
    QLibrary library(path);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    const auto function = reinterpret_cast<PdfReaderFunction>(library.resolve(kPdfReaderSymbol));
    if (!function) fail(QStringLiteral("无法读取 PDF 文件：PDF 组件无法加载（%1）。").arg(library.errorString()));
    return function;
  }();
  return reader;
}

void addOutline(const QList<PdfOutlineEntry>& outline, const QList<qsizetype>& pageStarts, BookText& text) {
  for (const PdfOutlineEntry& entry : outline) {
    if (entry.page < 0 || entry.page >= pageStarts.size() - 1) continue;
    // The heading's own line on its page when it is found there, else the page's start.
    const qsizetype start = pageStarts[entry.page], end = pageStarts[entry.page + 1];
    qsizetype at = text.text().indexOf(entry.title.simplified(), start);
    at = at >= 0 && at < end ? text.text().lastIndexOf(u'\n', at) + 1 : start;
    text.addChapter(entry.title, std::max(at, start), entry.level);
  }
}

}  // namespace

ImportedBook PdfImporter::import(const QString& path, ImportControl& control) {
  const QString name = QFileInfo(path).fileName();
  PdfContent content;
  pdfReader()(path, [&control](int done, int pages) { control.advance(done, pages); }, content);
  if (content.status == PdfContent::Status::Damaged)
    fail(QStringLiteral("无法打开 PDF 文件“%1”：文件已损坏或不完整。").arg(name));
  if (content.status == PdfContent::Status::Locked) fail(QStringLiteral("PDF 文件“%1”受密码保护，无法打开。").arg(name));

  QList<QList<PdfLine>>& pages = content.pages;
  qsizetype characters = 0;
  for (QList<PdfLine>& lines : pages)
    for (PdfLine& line : lines) {
      line.text = RadicalIdeographs::replace(line.text);
      characters += line.text.size();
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
  addOutline(content.outline, pageStarts, text);
  return text.finish(content.title);
}

}  // namespace Vexlora
