// Qt strings from libxml2's node names, contents and attributes, for the
// readers that walk a libxml2 tree (EPUB navigation, (X)HTML text).
#pragma once

#include <libxml/tree.h>

#include <QString>

namespace Vexlora {

// The UTF-8 text libxml2 gives, or an empty string for none.
QString xmlString(const xmlChar* text);
// The node's attribute `name`, or an empty string when it has none.
QString xmlAttribute(xmlNode* node, const char* name);

}  // namespace Vexlora
