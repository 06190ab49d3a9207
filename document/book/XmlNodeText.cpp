/*
 * Converts libxml2 strings and attributes to QString.
 */
#include "XmlNodeText.h"

namespace Vexlora {

QString xmlString(const xmlChar* text) { return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString(); }

QString xmlAttribute(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  const QString result = xmlString(value);
  // xmlGetProp returns a copy the caller owns, freed once converted.
  xmlFree(value);
  return result;
}

}  // namespace Vexlora
