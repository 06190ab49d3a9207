// The text of an HTML or XHTML document (a web page, a part of an EPUB), read
// with libxml2's HTML parser, which takes the tag soup of real pages as well
// as well-formed XHTML and knows HTML's named characters (&nbsp; &mdash;),
// which an XML reader would refuse without the DTD.
#pragma once

#include <QByteArray>
#include <QString>

namespace Vexlora {

class BookText;

class HtmlText {
 public:
  struct Options {
    // Added before every id of the document when it is marked in BookText
    // ("part.xhtml#id"), so that a table of contents can point at it.
    QString markPrefix;
    // The declared encoding when the caller knows it (EPUB parts are UTF-8
    // or UTF-16 with a mark); empty: the page's own meta charset, else UTF-8
    // when the bytes are UTF-8, else GB18030.
    QByteArray encoding;
    // Whether h1…h3 become chapters (a web page, an EPUB without a table of contents).
    bool headingsAsChapters = false;
  };

  // Appends the document's body paragraph by paragraph. Returns its <title>.
  static QString append(const QByteArray& html, BookText& text, const Options& options);
};

}  // namespace Vexlora
