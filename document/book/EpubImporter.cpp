#include "EpubImporter.h"

#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <stdexcept>

#include "BookArchive.h"
#include "BookPath.h"
#include "BookText.h"
#include "EpubToc.h"
#include "HtmlText.h"
#include "ImportControl.h"

namespace Vexlora {

namespace {

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

struct ManifestItem {
  QString part;
  QString mediaType;
  QString properties;
};

struct Package {
  QString title;
  QHash<QString, ManifestItem> manifest;  // by id
  QStringList spine;                      // manifest ids in reading order
  QString ncxId;
};

QString packagePath(const BookArchive& archive) {
  QXmlStreamReader reader(archive.member(QStringLiteral("META-INF/container.xml")));
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement() && reader.name() == QLatin1String("rootfile")) {
      const QString path = reader.attributes().value(QLatin1String("full-path")).toString();
      if (!path.isEmpty()) return BookPath::resolve({}, path).part;
    }
  }
  fail(QStringLiteral("电子书已损坏：META-INF/container.xml 没有指明内容清单。"));
}

Package readPackage(const QByteArray& xml, const QString& folder) {
  Package package;
  QXmlStreamReader reader(xml);
  bool inMetadata = false;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isEndElement() && reader.name() == QLatin1String("metadata")) inMetadata = false;
    if (!reader.isStartElement()) continue;
    const auto name = reader.name();
    const QXmlStreamAttributes attributes = reader.attributes();
    if (name == QLatin1String("metadata")) {
      inMetadata = true;
    } else if (inMetadata && name == QLatin1String("title") && package.title.isEmpty()) {
      package.title = reader.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
    } else if (name == QLatin1String("item")) {
      const QString href = attributes.value(QLatin1String("href")).toString();
      package.manifest.insert(attributes.value(QLatin1String("id")).toString(),
                              {BookPath::resolve(folder, href).part,
                               attributes.value(QLatin1String("media-type")).toString(),
                               attributes.value(QLatin1String("properties")).toString()});
    } else if (name == QLatin1String("spine")) {
      package.ncxId = attributes.value(QLatin1String("toc")).toString();
    } else if (name == QLatin1String("itemref")) {
      package.spine.append(attributes.value(QLatin1String("idref")).toString());
    }
  }
  if (reader.hasError()) fail(QStringLiteral("电子书已损坏：内容清单不是有效的 XML（%1）。").arg(reader.errorString()));
  if (package.spine.isEmpty()) fail(QStringLiteral("电子书已损坏：它的阅读顺序（spine）是空的。"));
  return package;
}

// Fonts obfuscated with the IDPF or Adobe algorithm are ordinary books;
// anything else listed in encryption.xml is DRM.
void refuseDrm(const BookArchive& archive) {
  const QString encryption = QStringLiteral("META-INF/encryption.xml");
  if (!archive.contains(encryption)) return;
  QXmlStreamReader reader(archive.member(encryption));
  QString algorithm;
  while (!reader.atEnd()) {
    reader.readNext();
    if (!reader.isStartElement()) continue;
    if (reader.name() == QLatin1String("EncryptionMethod")) {
      algorithm = reader.attributes().value(QLatin1String("Algorithm")).toString();
    } else if (reader.name() == QLatin1String("CipherReference")) {
      const bool fontObfuscation = algorithm == QLatin1String("http://www.idpf.org/2008/embedding") ||
                                   algorithm == QLatin1String("http://ns.adobe.com/pdf/enc#RC");
      if (!fontObfuscation)
        fail(QStringLiteral("这本电子书受数字版权保护（DRM），内容经过加密，无法打开。"));
    }
  }
}

bool isContent(const ManifestItem& item) {
  return item.mediaType == QLatin1String("application/xhtml+xml") || item.mediaType == QLatin1String("text/html") ||
         item.part.endsWith(QLatin1String(".xhtml")) || item.part.endsWith(QLatin1String(".html")) ||
         item.part.endsWith(QLatin1String(".htm"));
}

QList<EpubTocEntry> tableOfContents(const BookArchive& archive, const Package& package, QString& tocPart) {
  for (const ManifestItem& item : package.manifest)
    if (item.properties.split(u' ').contains(QLatin1String("nav")) && archive.hasText(item.part)) {
      const QList<EpubTocEntry> entries = EpubToc::fromNav(archive.member(item.part));
      tocPart = item.part;
      if (!entries.isEmpty()) return entries;
    }
  const auto ncx = package.manifest.constFind(package.ncxId);
  if (ncx != package.manifest.cend() && archive.hasText(ncx->part)) {
    tocPart = ncx->part;
    return EpubToc::fromNcx(archive.member(ncx->part));
  }
  return {};
}

}  // namespace

ImportedBook EpubImporter::import(const QString& path, ImportControl& control) {
  const BookArchive archive = BookArchive::read(path, control);
  if (!archive.contains(QStringLiteral("META-INF/container.xml")))
    fail(QStringLiteral("“%1”不是 EPUB 电子书（缺少 META-INF/container.xml）。").arg(QFileInfo(path).fileName()));
  refuseDrm(archive);
  const QString opf = packagePath(archive);
  const Package package = readPackage(archive.member(opf), BookPath::folderOf(opf));

  BookText text;
  for (qsizetype i = 0; i < package.spine.size(); ++i) {
    const auto item = package.manifest.constFind(package.spine[i]);
    if (item == package.manifest.cend() || !isContent(*item)) continue;
    if (!archive.contains(item->part))
      fail(QStringLiteral("电子书已损坏：缺少“%1”。").arg(item->part));
    text.mark(item->part);
    // EPUB content is UTF-8, or UTF-16 with a byte order mark libxml2 reads itself.
    const QByteArray content = archive.member(item->part);
    const bool utf16 = content.startsWith("\xFF\xFE") || content.startsWith("\xFE\xFF");
    HtmlText::append(content, text, {item->part, utf16 ? QByteArray() : QByteArrayLiteral("UTF-8"), true});
    control.advance(50 + 50 * (i + 1) / package.spine.size(), 100);
  }

  QString tocPart;
  const QList<EpubTocEntry> entries = tableOfContents(archive, package, tocPart);
  BookChapters headings = text.takeChapters();
  for (const EpubTocEntry& entry : entries) {
    const BookPath::Target target = BookPath::resolve(BookPath::folderOf(tocPart), entry.href);
    if (target.part.isEmpty()) continue;
    qsizetype at = target.fragment.isEmpty() ? -1 : text.marked(target.part + u'#' + target.fragment);
    if (at < 0) at = text.marked(target.part);
    if (at >= 0) text.addChapter(entry.title, at, entry.level);
  }
  // Without a usable table of contents the parts' own headings stand in.
  if (text.chapters().isEmpty())
    for (const BookChapter& heading : headings) text.addChapter(heading.title, heading.position, heading.level);
  return text.finish(package.title);
}

}  // namespace Vexlora
