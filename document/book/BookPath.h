// Names of the parts inside a book archive, as its manifest and table of
// contents refer to them: relative to the referring part, percent-encoded,
// with a #fragment. A reference that climbs out of the archive ("../../x",
// "/etc/x") is refused: a book has no business naming files outside itself.
#pragma once

#include <QString>

namespace Vexlora::BookPath {

// The folder of a part ("OEBPS/content.opf" -> "OEBPS/"; a root part -> "").
QString folderOf(const QString& part);

struct Target {
  QString part;      // the archive name of the part
  QString fragment;  // after '#', empty when none
};

// `href` as seen from `folder`. Throws std::runtime_error for a reference
// outside the archive; returns an empty part for an external link (http:…).
Target resolve(const QString& folder, const QString& href);

}  // namespace Vexlora::BookPath
