// The title an office document's metadata gives it (DOCX docProps/core.xml,
// ODT meta.xml): the first Dublin Core <title>.
#pragma once

#include <QByteArray>
#include <QString>

namespace Vexlora {

class BookArchive;

class OfficeMetadata {
 public:
  // Empty when the part is missing or names no title.
  static QString title(const BookArchive& archive, const QString& part);
};

}  // namespace Vexlora
