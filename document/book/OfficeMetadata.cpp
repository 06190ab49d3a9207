/*
 * Streams the metadata part only as far as the first match; malformed XML before it also gives an
 * empty title.
 */
#include "OfficeMetadata.h"

#include <QXmlStreamReader>

#include "BookArchive.h"

namespace Vexlora {

QString OfficeMetadata::title(const BookArchive& archive, const QString& part) {
  if (!archive.hasText(part)) return {};
  QXmlStreamReader reader(archive.member(part));
  while (!reader.atEnd()) {
    reader.readNext();
    // Compares the namespace, not the prefix, which a file may choose freely.
    if (reader.isStartElement() && reader.name() == QLatin1String("title") &&
        reader.namespaceUri() == QLatin1String("http://purl.org/dc/elements/1.1/"))
      return reader.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
  }
  return {};
}

}  // namespace Vexlora
