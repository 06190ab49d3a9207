#include "EpubToc.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <QXmlStreamReader>
#include <memory>
#include <stdexcept>

#include "BookLimits.h"
#include "XmlNodeText.h"

namespace Vexlora {

namespace {

bool isElement(xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && xmlString(node->name).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

xmlNode* findTocNav(xmlNode* node) {
  for (; node; node = node->next) {
    if (isElement(node, "nav") && xmlAttribute(node, "epub:type").split(u' ').contains(QLatin1String("toc"))) return node;
    if (xmlNode* inside = findTocNav(node->children)) return inside;
  }
  return nullptr;
}

// <ol><li><a href>Title</a><ol>…</ol></li></ol>; an entry may be a <span>
// heading without a link, which groups the entries below it.
void readList(xmlNode* list, int level, QList<EpubTocEntry>& entries) {
  for (xmlNode* item = list->children; item; item = item->next) {
    if (!isElement(item, "li")) continue;
    for (xmlNode* child = item->children; child; child = child->next) {
      if (entries.size() >= BookLimits::kMaxChapters) return;
      if (isElement(child, "a") || isElement(child, "span")) {
        xmlChar* content = xmlNodeGetContent(child);
        const QString href = isElement(child, "a") ? xmlAttribute(child, "href") : QString();
        if (!href.isEmpty()) entries.append({xmlString(content).simplified(), href, level});
        xmlFree(content);
      } else if (isElement(child, "ol") || isElement(child, "ul")) {
        readList(child, level + 1, entries);
      }
    }
  }
}

}  // namespace

QList<EpubTocEntry> EpubToc::fromNav(const QByteArray& xhtml) {
  const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
      htmlReadMemory(xhtml.constData(), int(xhtml.size()), nullptr, "UTF-8",
                     HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING),
      xmlFreeDoc);
  QList<EpubTocEntry> entries;
  if (!document) return entries;
  if (xmlNode* nav = findTocNav(xmlDocGetRootElement(document.get())))
    for (xmlNode* child = nav->children; child; child = child->next)
      if (isElement(child, "ol") || isElement(child, "ul")) readList(child, 1, entries);
  return entries;
}

QList<EpubTocEntry> EpubToc::fromNcx(const QByteArray& xml) {
  QList<EpubTocEntry> entries;
  QXmlStreamReader reader(xml);
  int depth = 0;  // navPoints open
  // A navPoint's label comes before its content link and its children.
  QList<qsizetype> open;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement()) {
      const auto name = reader.name();
      if (name == QLatin1String("navPoint")) {
        ++depth;
        open.append(entries.size());
        if (entries.size() < BookLimits::kMaxChapters) entries.append({{}, {}, depth});
      } else if (name == QLatin1String("text") && depth > 0 && open.back() < entries.size() &&
                 entries[open.back()].title.isEmpty()) {
        entries[open.back()].title = reader.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
      } else if (name == QLatin1String("content") && depth > 0 && open.back() < entries.size() &&
                 entries[open.back()].href.isEmpty()) {
        entries[open.back()].href = reader.attributes().value(QLatin1String("src")).toString();
      }
    } else if (reader.isEndElement() && reader.name() == QLatin1String("navPoint")) {
      --depth;
      open.removeLast();
    }
  }
  if (reader.hasError()) throw std::runtime_error("电子书已损坏：目录文件（NCX）不是有效的 XML。");
  entries.removeIf([](const EpubTocEntry& entry) { return entry.href.isEmpty(); });
  return entries;
}

}  // namespace Vexlora
