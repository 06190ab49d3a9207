// An EPUB's own table of contents: the EPUB 3 navigation document's
// <nav epub:type="toc"> list, or the EPUB 2 NCX's navMap. Entries keep the
// book's nesting as their level and their links unresolved.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace Vexlora {

struct EpubTocEntry {
  QString title;
  QString href;  // relative to the table of contents' own part
  int level = 1;
};

class EpubToc {
 public:
  static QList<EpubTocEntry> fromNav(const QByteArray& xhtml);
  // Throws std::runtime_error when the NCX is not well-formed XML.
  static QList<EpubTocEntry> fromNcx(const QByteArray& xml);
};

}  // namespace Vexlora
