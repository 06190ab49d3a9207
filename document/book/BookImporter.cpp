#include "BookImporter.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "BookLimits.h"
#include "BookText.h"
#include "DocxImporter.h"
#include "EpubImporter.h"
#include "Fb2Importer.h"
#include "HtmlText.h"
#include "ImportControl.h"
#include "OdtImporter.h"
#include "PdfImporter.h"

namespace Vexlora {

namespace {

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

QString suffixOf(const QString& path) { return QFileInfo(path).suffix().toLower(); }

QByteArray readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    fail(QStringLiteral("无法打开文件“%1”。%2").arg(QFileInfo(path).absoluteFilePath(), file.errorString()));
  if (file.size() > BookLimits::kMaxMemberBytes)
    fail(QStringLiteral("网页“%1”太大，不像是一本书。").arg(QFileInfo(path).fileName()));
  return file.readAll();
}

ImportedBook importHtml(const QString& path, ImportControl& control) {
  BookText text;
  const QString title = HtmlText::append(readFile(path), text, {{}, {}, true});
  control.advance(100, 100);
  return text.finish(title);
}

// A book with a name of the wrong kind (a .epub that is a PDF) would only
// produce a confusing "damaged" message: its first bytes tell.
void requireKind(const QString& path, const QString& suffix) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    fail(QStringLiteral("无法打开文件“%1”。%2").arg(QFileInfo(path).absoluteFilePath(), file.errorString()));
  const QByteArray start = file.read(5);
  const bool zip = suffix == QLatin1String("epub") || suffix == QLatin1String("docx") || suffix == QLatin1String("odt");
  const bool fits = zip ? start.startsWith("PK") : suffix != QLatin1String("pdf") || start.startsWith("%PDF");
  if (!fits)
    fail(QStringLiteral("“%1”不是有效的 %2 文件，或者已损坏。").arg(QFileInfo(path).fileName(), suffix.toUpper()));
}

}  // namespace

QStringList BookImporter::patterns() {
  return {QStringLiteral("*.epub"), QStringLiteral("*.fb2"),  QStringLiteral("*.htm"), QStringLiteral("*.html"),
          QStringLiteral("*.xhtml"), QStringLiteral("*.docx"), QStringLiteral("*.odt"), QStringLiteral("*.pdf")};
}

QString BookImporter::filter() { return QStringLiteral("电子书 (%1)").arg(patterns().join(u' ')); }

bool BookImporter::isBook(const QString& path) {
  return patterns().contains(QStringLiteral("*.") + suffixOf(path));
}

ImportedBook BookImporter::import(const QString& path, ImportControl& control) {
  const QString suffix = suffixOf(path);
  if (!isBook(path)) fail(QStringLiteral("“%1”不是电子书。").arg(QFileInfo(path).fileName()));
  requireKind(path, suffix);
  control.advance(0, 100);
  if (suffix == QLatin1String("epub")) return EpubImporter::import(path, control);
  if (suffix == QLatin1String("fb2")) return Fb2Importer::import(path, control);
  if (suffix == QLatin1String("docx")) return DocxImporter::import(path, control);
  if (suffix == QLatin1String("odt")) return OdtImporter::import(path, control);
  if (suffix == QLatin1String("pdf")) return PdfImporter::import(path, control);
  return importHtml(path, control);
}

}  // namespace Vexlora
