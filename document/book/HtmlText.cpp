/*
 * Parses the page into a libxml2 tree, walks it depth first and writes what is readable into the
 * caller's BookText. The encoding is settled before parsing, since the bytes are decoded as the
 * tree is built. On the way down, each element's tag decides whether it is passed over, ends a
 * paragraph, separates cells or opens a chapter. The tree lives only as long as the call; the
 * text, marks and chapters stay in BookText.
 */
#include "HtmlText.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <memory>

#include "BookText.h"
#include "XmlNodeText.h"

namespace Vexlora {

namespace {

QString name(xmlNode* node) { return xmlString(node->name).toLower(); }

bool isBlock(const QString& tag) {
  static const QSet<QString> kBlocks = {
      "p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "li", "ul", "ol", "dl", "dt", "dd", "blockquote",
      "pre", "table", "tr", "thead", "tbody", "tfoot", "caption", "section", "article", "aside", "header",
      "footer", "main", "nav", "figure", "figcaption", "hr", "address", "body", "center", "details", "summary"};
  return kBlocks.contains(tag);
}

bool isSkipped(const QString& tag) {
  // The rt and rp of a ruby group would repeat the base text as its pronunciation. The head is
  // here too, so its title has to be picked up before this test.
  static const QSet<QString> kSkipped = {"head", "script", "style", "template", "noscript", "svg",
                                          "math", "object", "iframe", "img", "audio", "video", "rt", "rp"};
  return kSkipped.contains(tag);
}

// Gathers the text of all descendants. libxml2 allocates the buffer for the caller, who must
// release it with xmlFree.
QString textOf(xmlNode* node) {
  xmlChar* content = xmlNodeGetContent(node);
  const QString result = xmlString(content);
  xmlFree(content);
  return result;
}

// A footnote's mark in the running text ("[1]", a superscript link): the
// note itself is read where the book puts it, the mark would only be noise.
// EPUB 3 says so (noteref); older books only link a number to a place in
// the book.
bool isNoteReference(xmlNode* node, const QString& tag) {
  if (tag != QLatin1String("a")) return false;
  const QString type = xmlAttribute(node, "epub:type") + u' ' + xmlAttribute(node, "role");
  if (type.contains(QLatin1String("noteref"))) return true;
  // Up to three digits or one symbol, brackets optional: "[12]" and "*" are marks, while "1984"
  // stays in the text. The link must also have a fragment and no scheme, so a numbered link to
  // another site is kept.
  static const QRegularExpression kMark(QStringLiteral(R"(^[\[(（〔【]?(?:\d{1,3}|[*＊†‡])[\])）〕】]?$)"));
  const QString href = xmlAttribute(node, "href");
  return href.contains(u'#') && !href.contains(QLatin1String("://")) && kMark.match(textOf(node).trimmed()).hasMatch();
}

class Walker {
 public:
  Walker(BookText& text, const HtmlText::Options& options) : text_(text), options_(options) {}

  // Siblings are looped over and only children recurse, so the stack grows with the nesting and
  // not with the length of the page.
  void walk(xmlNode* node) {
    for (; node; node = node->next) {
      if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
        text_.append(xmlString(node->content));
        continue;
      }
      if (node->type != XML_ELEMENT_NODE) continue;
      const QString tag = name(node);
      if (tag == QLatin1String("head")) findTitle(node->children);
      if (isSkipped(tag) || isNoteReference(node, tag)) continue;
      const bool block = isBlock(tag);
      // Closing the previous paragraph before the id is marked makes the mark belong to this block
      // and not to the end of the text before it.
      if (block) text_.endParagraph();
      const QString id = xmlAttribute(node, "id");
      if (!id.isEmpty()) text_.mark(options_.markPrefix + u'#' + id);
      if (tag == QLatin1String("br")) {
        text_.endParagraph();
        continue;
      }
      if (tag == QLatin1String("td") || tag == QLatin1String("th")) text_.separate();
      // Added before the children are walked, so the chapter comes ahead of its heading's text.
      // The digit is the level: h2 gives 2.
      if (options_.headingsAsChapters && tag.size() == 2 && tag[0] == u'h' && tag[1] >= u'1' && tag[1] <= u'3')
        text_.addChapter(textOf(node), tag[1].unicode() - u'0');
      walk(node->children);
      if (tag == QLatin1String("td") || tag == QLatin1String("th")) text_.separate();
      if (block) text_.endParagraph();
    }
  }

  QString title() const { return title_; }

 private:
  void findTitle(xmlNode* node) {
    // The first non-empty title stops the search, and a later head cannot replace it.
    for (; node && title_.isEmpty(); node = node->next)
      if (node->type == XML_ELEMENT_NODE && name(node) == QLatin1String("title")) title_ = textOf(node).simplified();
  }

  BookText& text_;
  const HtmlText::Options& options_;
  QString title_;
};

QByteArray guessEncoding(const QByteArray& html) {
  const QByteArray start = html.left(2048).toLower();
  if (start.contains("charset") || html.startsWith("\xEF\xBB\xBF") || html.startsWith("\xFF\xFE") ||
      html.startsWith("\xFE\xFF"))
    return {};  // libxml2 reads the mark or the meta element itself
  // Plain ASCII passes as UTF-8. The bytes C4 E3 do not, because C4 needs a continuation byte from
  // 80 to BF after it, so they select GB18030.
  QStringDecoder utf8(QStringDecoder::Utf8);
  (void)utf8.decode(html);
  return utf8.hasError() ? QByteArrayLiteral("GB18030") : QByteArrayLiteral("UTF-8");
}

}  // namespace

QString HtmlText::append(const QByteArray& html, BookText& text, const Options& options) {
  // The parser's global tables are set up once, before any worker uses them.
  static const bool initialised = (xmlInitParser(), true);
  (void)initialised;
  const QByteArray encoding = options.encoding.isEmpty() ? guessEncoding(html) : options.encoding;
  const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
      htmlReadMemory(html.constData(), int(html.size()), nullptr, encoding.isEmpty() ? nullptr : encoding.constData(),
                     HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING),
      xmlFreeDoc);
  if (!document) return {};
  Walker walker(text, options);
  walker.walk(xmlDocGetRootElement(document.get()));
  // Ends an unfinished last line, so that a document appended next starts its own paragraph.
  text.endParagraph();
  return walker.title();
}

}  // namespace Vexlora
