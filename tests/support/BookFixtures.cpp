/*
 * Builds sample books in several formats, mostly the same short three-chapter text, for tests to
 * read back. Each EPUB is put together as a list of named parts, which one libarchive routine
 * packs in list order; the DOCX and ODT books go through the same routine. FB2 and HTML are single
 * text files, and the PDFs are painted page by page. Links between parts rest on matching literals
 * (ids, hrefs, style names, archive paths), so a change to one string usually needs the same
 * change elsewhere. Failed ZIP and plain file writes throw std::runtime_error instead of leaving a
 * test with half a book.
 */
#include "BookFixtures.h"

#include <archive.h>
#include <archive_entry.h>

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <stdexcept>

namespace BookFixtures {

namespace {

// The path goes into full-path as it is, counted from the archive's root, so it must equal the
// name under which the caller stores the package file: OEBPS/content.opf for the small books,
// content.opf for the large one. It is not escaped, so it must hold no XML special characters.
QByteArray containerXml(const QString& opf) {
  return QStringLiteral(R"(<?xml version="1.0"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
  <rootfiles><rootfile full-path="%1" media-type="application/oebps-package+xml"/></rootfiles>
</container>)").arg(opf).toUtf8();
}

// Wraps a body fragment into a whole document. The EPUB 3 head binds the epub prefix, without
// which an epub:type attribute in the body would not be namespace-well-formed; the EPUB 2 head
// does not bind it, so bodies passed with epub2 set must be free of such attributes. The body is
// joined on rather than filled in with arg(), so percent signs in it stay as they are.
QByteArray xhtml(const QString& body, bool epub2) {
  const QString head = epub2 ? QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.1//EN" "http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd">
<html xmlns="http://www.w3.org/1999/xhtml">)")
                             : QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE html>
<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops">)");
  return (head + QStringLiteral("<head><title>章</title><link rel=\"stylesheet\" href=\"style.css\"/></head><body>") +
          body + QStringLiteral("</body></html>"))
      .toUtf8();
}

// Chapter one has a picture, an entity and a footnote, chapter two a table
// and a nested section, chapter three is in traditional script.
QList<QPair<QString, QString>> chapterBodies() {
  // The ids are link targets: n1 for the noteref in the same chapter, s1 for the nested entry in
  // both tables of contents. The headings are repeated word for word there too. The line break
  // inside the first sentence, the full-width spaces before it and the double space after "world"
  // are part of the test text, so reformatting these strings changes what a reader has to
  // normalise.
  return {
      {QStringLiteral("c1.xhtml"),
       QStringLiteral("<h1>第一章 风起</h1>\n<p>　　天色渐暗&mdash;风从山谷里\n吹来。<img src=\"images/pic.png\" alt=\"插图\"/>"
                      "<a epub:type=\"noteref\" href=\"#n1\">1</a></p>\n"
                      "<aside epub:type=\"footnote\" id=\"n1\"><p>注：这是脚注。</p></aside>")},
      {QStringLiteral("c2.xhtml"),
       QStringLiteral("<h1>第二章 表格</h1><table><tr><td>名字</td><td>年龄</td></tr>"
                      "<tr><td>张三</td><td>十八</td></tr></table>"
                      "<h2 id=\"s1\">第一节</h2><p>Hello&nbsp;<b>world</b>  again.</p>")},
      {QStringLiteral("c3.xhtml"), QStringLiteral("<h1>第三章 繁體</h1><p>這是繁體中文的章節。</p>")},
  };
}

// Gives the parts both EPUB versions share. The package file and the table of contents are left to
// the callers, which append them; until then the container names a part that is not in the list.
// The mimetype part comes first because the EPUB container format wants it at the start of the
// archive.
Members commonMembers(bool epub2) {
  Members members{{QStringLiteral("mimetype"), QByteArrayLiteral("application/epub+zip")},
                  {QStringLiteral("META-INF/container.xml"), containerXml(QStringLiteral("OEBPS/content.opf"))}};
  for (const auto& [name, body] : chapterBodies()) {
    // The loop variable is const and replace() works in place, so the edits need a copy.
    QString fixed = body;
    // Turns the EPUB 3 markup into what XHTML 1.1 knows: the noteref loses its epub:type, and the
    // aside becomes a div that keeps the id, so the footnote link still resolves. The searches are
    // for exact text from chapterBodies(); if the attributes there change order or spacing,
    // nothing matches and the EPUB 3 markup stays in the EPUB 2 book. Chapters two and three hold
    // none of these strings and pass unchanged.
    if (epub2) fixed.replace(QStringLiteral(" epub:type=\"noteref\""), QString()).replace(QStringLiteral("<aside epub:type=\"footnote\" id=\"n1\">"), QStringLiteral("<div id=\"n1\">")).replace(QStringLiteral("</aside>"), QStringLiteral("</div>"));
    // The manifest's hrefs are relative to the package file's folder, so c1.xhtml there is
    // OEBPS/c1.xhtml here.
    members.append({QStringLiteral("OEBPS/") + name, xhtml(fixed, epub2)});
  }
  members.append({QStringLiteral("OEBPS/style.css"), QByteArrayLiteral("p { text-indent: 2em; }")});
  members.append({QStringLiteral("OEBPS/images/pic.png"), png()});
  return members;
}

// Only three places differ between the versions: the version number, the manifest item for the
// table of contents and the spine's attribute. With epub2 set they become 2.0, the toc.ncx item
// and a spine tag with toc="ncx", where that value must equal the item's id. Otherwise they become
// 3.0, the nav.xhtml item marked with properties="nav", and a bare spine tag.
QByteArray opf(bool epub2) {
  const QString nav = epub2 ? QStringLiteral(R"(<item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>)")
                            : QStringLiteral(R"(<item id="nav" href="nav.xhtml" media-type="application/xhtml+xml" properties="nav"/>)");
  // The three values go into one arg() call, which fills all places in a single pass, so text from
  // one value is not searched for the next marker.
  return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<package xmlns="http://www.idpf.org/2007/opf" version="%1" unique-identifier="id">
  <metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>测试之书</dc:title><dc:identifier id="id">x</dc:identifier></metadata>
  <manifest>
    %2
    <item id="c1" href="c1.xhtml" media-type="application/xhtml+xml"/>
    <item id="c2" href="c2.xhtml" media-type="application/xhtml+xml"/>
    <item id="c3" href="c3.xhtml" media-type="application/xhtml+xml"/>
    <item id="css" href="style.css" media-type="text/css"/>
    <item id="pic" href="images/pic.png" media-type="image/png"/>
  </manifest>
  <spine%3><itemref idref="c1"/><itemref idref="c2"/><itemref idref="c3"/></spine>
</package>)")
      .arg(epub2 ? QStringLiteral("2.0") : QStringLiteral("3.0"), nav,
           epub2 ? QStringLiteral(" toc=\"ncx\"") : QString())
      .toUtf8();
}

}  // namespace

QByteArray png() {
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  QByteArray bytes;
  // The buffer writes straight into bytes, which is declared first and so outlives it.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // A buffer has no file name whose suffix could tell the format, so the format is given outright.
  image.save(&buffer, "PNG");
  return bytes;
}

// Writes a header and then the data for each part. Names are not checked here: duplicates, or
// paths that lead out of the archive, are passed on as given, which lets a test build such an
// archive.
void writeZip(const QString& path, const Members& members) {
  archive* zip = archive_write_new();
  archive_write_set_format_zip(zip);
  // The encoded name is a temporary that lives to the end of this full expression, long enough for
  // the call that takes its pointer.
  if (archive_write_open_filename(zip, QFile::encodeName(path).constData()) != ARCHIVE_OK)
    throw std::runtime_error("cannot write the ZIP fixture");
  for (const auto& [name, data] : members) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname_utf8(entry, name.toUtf8().constData());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    // The size has to be known before the header is written, since libarchive accepts no more data
    // for an entry than its header declares.
    archive_entry_set_size(entry, data.size());
    // The header must come first, as the data belongs to the entry last begun. Anything but
    // ARCHIVE_OK, even a warning, counts as failure, and so does a short write. An empty part
    // passes, with 0 bytes written out of 0.
    if (archive_write_header(zip, entry) != ARCHIVE_OK || archive_write_data(zip, data.constData(), data.size()) != data.size())
      throw std::runtime_error(archive_error_string(zip));
    archive_entry_free(entry);
  }
  // Closing writes the ZIP's central directory, without which readers could not list the parts, so
  // it has to follow the last entry.
  archive_write_close(zip);
  archive_write_free(zip);
}

// The same false goes to all three helpers, so that chapters, package file and navigation document
// agree on the version.
Members epub3Members() {
  Members members = commonMembers(false);
  members.append({QStringLiteral("OEBPS/content.opf"), opf(false)});
  // The inner list sits inside chapter two's list item, after its link; that is what makes 第一节 a
  // child of the chapter and not a fourth entry at the top level.
  members.append({QStringLiteral("OEBPS/nav.xhtml"), xhtml(QStringLiteral(R"(<nav epub:type="toc"><h1>目录</h1><ol>
    <li><a href="c1.xhtml">第一章 风起</a></li>
    <li><a href="c2.xhtml">第二章 表格</a><ol><li><a href="c2.xhtml#s1">第一节</a></li></ol></li>
    <li><a href="c3.xhtml">第三章 繁體</a></li></ol></nav>)"), false)});
  return members;
}

// The counterpart of epub3Members(), with true passed to both helpers and the contents given as an
// NCX file.
Members epub2Members() {
  Members members = commonMembers(true);
  members.append({QStringLiteral("OEBPS/content.opf"), opf(true)});
  // Nesting comes from navPoint p3 standing inside p2, while playOrder runs on through the levels:
  // 1, 2, 3 for the nested section, 4 for chapter three. The part's name must match the toc.ncx
  // href that opf(true) puts in the manifest. The literal's bytes are stored unconverted, so they
  // have to be UTF-8, as its declaration says.
  members.append({QStringLiteral("OEBPS/toc.ncx"), QByteArrayLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<ncx xmlns="http://www.daisy.org/z3986/2005/ncx/" version="2005-1"><navMap>
  <navPoint id="p1" playOrder="1"><navLabel><text>第一章 风起</text></navLabel><content src="c1.xhtml"/></navPoint>
  <navPoint id="p2" playOrder="2"><navLabel><text>第二章 表格</text></navLabel><content src="c2.xhtml"/>
    <navPoint id="p3" playOrder="3"><navLabel><text>第一节</text></navLabel><content src="c2.xhtml#s1"/></navPoint>
  </navPoint>
  <navPoint id="p4" playOrder="4"><navLabel><text>第三章 繁體</text></navLabel><content src="c3.xhtml"/></navPoint>
</navMap></ncx>)")});
  return members;
}

// The file name is fixed, so a second call with the same folder replaces the first book. The
// folder must exist already.
QString epub3(const QString& folder) {
  const QString path = folder + QStringLiteral("/book3.epub");
  writeZip(path, epub3Members());
  return path;
}

QString epub2(const QString& folder) {
  const QString path = folder + QStringLiteral("/book2.epub");
  writeZip(path, epub2Members());
  return path;
}

namespace {
// Replaces a file that is already there. The write runs only if the open succeeded, and a short
// count is treated like a failed open.
void writeFile(const QString& path, const QByteArray& data) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) throw std::runtime_error("cannot write fixture");
}
}  // namespace

// The note link points at section n1 in the second body, named "notes", which holds no chapter.
// 第一节 is a section inside chapter two's section, and that nesting alone gives its level.
QString fb2(const QString& folder) {
  const QString path = folder + QStringLiteral("/book.fb2");
  // FB2 carries pictures as base64 text inside the XML, so the PNG bytes are encoded and put at
  // %1, under the id the image element refers to. Base64 is plain ASCII, so fromLatin1 loses
  // nothing.
  writeFile(path, QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<FictionBook xmlns="http://www.gribuser.ru/xml/fictionbook/2.0" xmlns:l="http://www.w3.org/1999/xlink">
<description><title-info><book-title>测试之书</book-title><lang>zh</lang></title-info></description>
<body>
  <section><title><p>第一章 风起</p></title>
    <p>天色渐暗，风从山谷里吹来。<a l:href="#n1" type="note">[1]</a></p><image l:href="#pic"/></section>
  <section><title><p>第二章 表格</p></title>
    <table><tr><td>名字</td><td>年龄</td></tr><tr><td>张三</td><td>十八</td></tr></table>
    <section><title><p>第一节</p></title><p>Hello <strong>world</strong> again.</p></section></section>
  <section><title><p>第三章 繁體</p></title><p>這是繁體中文的章節。</p></section>
</body>
<body name="notes"><title><p>注释</p></title><section id="n1"><title><p>1</p></title><p>注：这是脚注。</p></section></body>
<binary id="pic" content-type="image/png">%1</binary>
</FictionBook>)").arg(QString::fromLatin1(png().toBase64())).toUtf8());
  return path;
}

// A reader has to apply HTML's rules for implied end tags: a td ends at the next td or tr, and an
// open p ends at the next heading or p. The style and script contents are not book text, and 不读
// would give away a reader that took the script for it.
QString html(const QString& folder) {
  const QString path = folder + QStringLiteral("/book.html");
  // Tag soup as real pages have it: unclosed paragraphs, no XML declaration.
  writeFile(path, QStringLiteral(R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>测试之书</title>
<style>p{margin:0}</style><script>var x = "不读";</script></head><body>
<h1>第一章 风起</h1><p>天色渐暗&mdash;风从山谷里
吹来。<sup><a href="#n1" role="doc-noteref">1</a></sup><img src="pic.png" alt="插图">
<h1>第二章 表格</h1><table><tr><td>名字<td>年龄<tr><td>张三<td>十八</table>
<h2 id="s1">第一节</h2><p>Hello&nbsp;<b>world</b> again.
<h1>第三章 繁體</h1><p>這是繁體中文的章節。
<p id="n1">注：这是脚注。
</body></html>)").toUtf8());
  return path;
}

QString docx(const QString& folder) {
  const QString path = folder + QStringLiteral("/book.docx");
  // Makes a paragraph with a single run. With a style, p("第一节", "Heading2") puts a w:pPr naming
  // Heading2 before the run; without one the w:pPr is left out altogether. xml:space="preserve"
  // keeps spaces at the ends of the text.
  const auto p = [](const QString& text, const QString& style = {}) {
    const QString properties = style.isEmpty() ? QString() : QStringLiteral("<w:pPr><w:pStyle w:val=\"%1\"/></w:pPr>").arg(style);
    return QStringLiteral("<w:p>%1<w:r><w:t xml:space=\"preserve\">%2</w:t></w:r></w:p>").arg(properties, text);
  };
  // A table cell in WordprocessingML has to contain a paragraph, so the text is wrapped in one and
  // not put in the cell directly.
  const auto cell = [&](const QString& text) { return QStringLiteral("<w:tc>") + p(text) + QStringLiteral("</w:tc>"); };
  // The style ids "1" and "Heading2" must exist in the styles part below, since the headings carry
  // no level of their own. The w:del run is a tracked deletion, whose text is not part of the
  // current document. "Hello world again." is split into three runs around the bold word, and its
  // spaces survive only through xml:space.
  const QString body =
      p(QStringLiteral("第一章 风起"), QStringLiteral("1")) +
      QStringLiteral("<w:p><w:r><w:t>天色渐暗，风从山谷里吹来。</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r>"
                     "<w:r><w:drawing/></w:r><w:del><w:r><w:delText>删掉的字</w:delText></w:r></w:del></w:p>") +
      p(QStringLiteral("第二章 表格"), QStringLiteral("1")) +
      QStringLiteral("<w:tbl><w:tr>") + cell(QStringLiteral("名字")) + cell(QStringLiteral("年龄")) +
      QStringLiteral("</w:tr><w:tr>") + cell(QStringLiteral("张三")) + cell(QStringLiteral("十八")) +
      QStringLiteral("</w:tr></w:tbl>") + p(QStringLiteral("第一节"), QStringLiteral("Heading2")) +
      QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">Hello </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>world</w:t></w:r>"
                     "<w:r><w:t xml:space=\"preserve\"> again.</w:t></w:r></w:p>") +
      p(QStringLiteral("第三章 繁體"), QStringLiteral("1")) + p(QStringLiteral("這是繁體中文的章節。"));
  // Each XML part is a document of its own and must bind the w prefix itself, so the declaration
  // is shared by all three that use it.
  const QString ns = QStringLiteral("xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"");
  // The body's footnote reference has id 1, which picks the second footnote. The one with id -1 is
  // the separator line Word draws above the notes, not a note.
  writeZip(path, {
      {QStringLiteral("[Content_Types].xml"), QByteArrayLiteral("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>")},
      {QStringLiteral("word/document.xml"), QStringLiteral("<?xml version=\"1.0\"?><w:document %1><w:body>%2</w:body></w:document>").arg(ns, body).toUtf8()},
      // A localised Word names its heading styles by number; the name tells the level.
      {QStringLiteral("word/styles.xml"), QStringLiteral("<w:styles %1><w:style w:type=\"paragraph\" w:styleId=\"1\"><w:name w:val=\"heading 1\"/></w:style>"
                                                         "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"Heading 2\"/></w:style></w:styles>").arg(ns).toUtf8()},
      {QStringLiteral("word/footnotes.xml"), QStringLiteral("<w:footnotes %1><w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:t>——</w:t></w:r></w:p></w:footnote>"
                                                            "<w:footnote w:id=\"1\"><w:p><w:r><w:t>注：这是脚注。</w:t></w:r></w:p></w:footnote></w:footnotes>").arg(ns).toUtf8()},
      {QStringLiteral("word/media/image1.png"), png()},
      {QStringLiteral("docProps/core.xml"), QByteArrayLiteral("<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                                                              "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>测试之书</dc:title></cp:coreProperties>")},
  });
  return path;
}

QString odt(const QString& folder) {
  const QString path = folder + QStringLiteral("/book.odt");
  // The index at the top repeats chapter one's title with a page number, so a reader that takes it
  // for text would show the title twice. Unlike in DOCX, the footnote stands inside the paragraph
  // where it is cited, so its text has to be lifted out of the sentence. text:s is a single space
  // written as an element, and outline-level 2 puts 第一节 under chapter two.
  const QString body = QStringLiteral(
      "<text:table-of-content><text:index-body><text:p>第一章 风起 ........ 1</text:p></text:index-body></text:table-of-content>"
      "<text:h text:outline-level=\"1\">第一章 风起</text:h>"
      "<text:p>天色渐暗，风从山谷里<text:span>吹来。</text:span><text:note text:note-class=\"footnote\"><text:note-citation>1</text:note-citation>"
      "<text:note-body><text:p>注：这是脚注。</text:p></text:note-body></text:note><draw:frame><draw:image xlink:href=\"Pictures/pic.png\"/></draw:frame></text:p>"
      "<text:h text:outline-level=\"1\">第二章 表格</text:h>"
      "<table:table><table:table-row><table:table-cell><text:p>名字</text:p></table:table-cell><table:table-cell><text:p>年龄</text:p></table:table-cell></table:table-row>"
      "<table:table-row><table:table-cell><text:p>张三</text:p></table:table-cell><table:table-cell><text:p>十八</text:p></table:table-cell></table:table-row></table:table>"
      "<text:h text:outline-level=\"2\">第一节</text:h><text:p>Hello<text:s/><text:span>world</text:span> again.</text:p>"
      "<text:h text:outline-level=\"1\">第三章 繁體</text:h><text:p>這是繁體中文的章節。</text:p>");
  // The root element binds the prefixes used in the body; a new prefix there needs a declaration
  // here too.
  const QString content = QStringLiteral(
      "<?xml version=\"1.0\"?><office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
      "<office:body><office:text>%1</office:text></office:body></office:document-content>").arg(body);
  // The mimetype part comes first, as in the EPUB books, because OpenDocument packages ask for it
  // there. Pictures/pic.png must match the draw:image link.
  writeZip(path, {
      {QStringLiteral("mimetype"), QByteArrayLiteral("application/vnd.oasis.opendocument.text")},
      {QStringLiteral("content.xml"), content.toUtf8()},
      {QStringLiteral("meta.xml"), QByteArrayLiteral("<office:document-meta xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                                                     "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><office:meta><dc:title>测试之书</dc:title></office:meta></office:document-meta>")},
      {QStringLiteral("Pictures/pic.png"), png()},
  });
  return path;
}

QString pdf(const QString& folder) {
  const QString path = folder + QStringLiteral("/book.pdf");
  QPdfWriter writer(path);
  // At 72 dots per inch one painter unit is one point, so the coordinates and the 12 pixel font
  // below read as points.
  writer.setResolution(72);
  writer.setTitle(QStringLiteral("测试之书"));
  QPainter painter(&writer);
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(12);
  painter.setFont(font);
  // Each page: a running header, body lines at 16 pt steps, a page number.
  // A wrapped line is stretched to the full measure as a justified book
  // sets it; a paragraph's last line and a heading stay short.
  struct Line {
    // The defaults let a heading or a paragraph's last line be given by its text alone; the two
    // flags in the table below are indent and then justified.
    QString text;
    bool indent = false;
    bool justified = false;
  };
  const QList<QList<Line>> pages = {
      {{QStringLiteral("第一章 风起")}, {QStringLiteral("天色渐暗，风从山谷里吹来，吹过了村口的老槐树，"), true, true},
       {QStringLiteral("也吹动了屋檐下的灯笼。")}, {QStringLiteral("The weather was compli-"), true, true},
       {QStringLiteral("cated that evening.")}},
      {{QStringLiteral("第二章 表格")}, {QStringLiteral("名字 年龄 张三 十八"), true}},
      {{QStringLiteral("第三章 繁體")}, {QStringLiteral("這是繁體中文的章節。"), true}},
  };
  // Measured for the writer and not the screen, so that widths come out in the units the painter
  // draws in.
  const QFontMetricsF metrics(font, &writer);
  for (int i = 0; i < pages.size(); ++i) {
    // The writer starts with a page already open, so asking for one at i = 0 would put an empty
    // page in front.
    if (i > 0) writer.newPage();
    painter.drawText(40, 30, QStringLiteral("测试之书"));
    int y = 80;
    for (const Line& line : pages[i]) {
      // The indent is 24 units, two characters of the 12 unit font, as Chinese books set it.
      const double left = line.indent ? 64 : 40;
      // Saving and restoring keeps one line's shift and stretch from adding up with the next
      // line's.
      painter.save();
      // Moving the origin to the line's start first lets the scaling leave the left edge where it
      // is.
      painter.translate(left, y);
      // Stretches the line sideways so that it ends at x = 440 whatever its natural width. An
      // indented line has 440 - 64 = 376 units to fill, so a text 300 wide is scaled by about
      // 1.25. The width is a divisor, so a justified line must have text.
      if (line.justified) painter.scale((440 - left) / metrics.horizontalAdvance(line.text), 1);
      painter.drawText(0, 0, line.text);
      painter.restore();
      y += 16;
    }
    painter.drawText(280, 780, QString::number(i + 1));
  }
  // Ending the painter finishes the PDF, so the file is complete before its path is handed out.
  painter.end();
  return path;
}

// Works in two steps: the pages are painted into plain.pdf, then Ghostscript rewrites them into
// outlined.pdf and adds the outline from outline.ps. The two helper files stay in the folder.
QString outlinedPdf(const QString& folder) {
  const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
  if (gs.isEmpty()) return {};
  const QString plain = folder + QStringLiteral("/plain.pdf");
  {
    // The enclosing block makes the painter and then the writer go away, which completes plain.pdf
    // before Ghostscript opens it.
    QPdfWriter writer(plain);
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    const QList<QList<QPair<int, QString>>> pages = {
        {{40, QStringLiteral("Chapter One")}, {64, QStringLiteral("It was a dark night.")}},
        {{64, QStringLiteral("Some closing words of chapter one.")}, {40, QStringLiteral("Chapter Two")},
         {64, QStringLiteral("The morning came.")}},
        {{64, QStringLiteral("A section begins here.")}},
    };
    for (int i = 0; i < pages.size(); ++i) {
      if (i > 0) writer.newPage();
      int y = 80;
      for (const auto& [left, line] : pages[i]) {
        painter.drawText(left, y, line);
        y += 32;
      }
    }
  }
  // /Count 1: the next entry is nested under this one. 第一节 in UTF-16BE.
  const QString marks = folder + QStringLiteral("/outline.ps");
  // Page numbers count from 1 and must fit the pages painted above. The null coordinates name no
  // position, so the outline tells the page of a chapter but not where on it the chapter starts.
  writeFile(marks, QByteArrayLiteral(
                       "[/Title (Chapter One) /Page 1 /View [/XYZ null null null] /OUT pdfmark\n"
                       "[/Count 1 /Title (Chapter Two) /Page 2 /View [/XYZ null null null] /OUT pdfmark\n"
                       "[/Title <FEFF7B2C4E008282> /Page 3 /View [/XYZ null null null] /OUT pdfmark\n"));
  const QString path = folder + QStringLiteral("/outlined.pdf");
  // Waits until Ghostscript has finished; -o also stops it from pausing between pages or staying
  // at its prompt. The marks file comes after the pages it refers to.
  QProcess::execute(gs, {QStringLiteral("-q"), QStringLiteral("-o"), path, QStringLiteral("-sDEVICE=pdfwrite"), plain, marks});
  return QFileInfo::exists(path) ? path : QString();
}

// Nothing is drawn as text, so text extraction has nothing to find. The 200 by 300 image is
// enlarged tenfold in both directions, which keeps its shape.
QString scannedPdf(const QString& folder) {
  const QString path = folder + QStringLiteral("/scan.pdf");
  QPdfWriter writer(path);
  QPainter painter(&writer);
  QImage page(200, 300, QImage::Format_RGB32);
  page.fill(Qt::white);
  painter.drawImage(QRect(0, 0, 2000, 3000), page);
  painter.end();
  return path;
}

// Takes the file's full path, not a folder, and returns it unchanged. All parts lie at the
// archive's root, and the whole book is held in memory before it is written, so memory grows with
// count times paragraphs. With paragraphs at 0 each chapter is just its heading.
QString largeEpub(const QString& path, int count, int paragraphs) {
  Members members{{QStringLiteral("mimetype"), QByteArrayLiteral("application/epub+zip")},
                  {QStringLiteral("META-INF/container.xml"), containerXml(QStringLiteral("content.opf"))}};
  QString manifest, spine, nav;
  const QString paragraph = QStringLiteral("<p>　　天色渐暗，风从山谷里吹来，吹过了村口的老槐树，也吹动了屋檐下的灯笼。他站在门口，望着远处的山路，等那个说好今晚回来的人。</p>\n");
  // One pass builds the manifest, spine, contents and chapter files together, so their numbers
  // cannot drift apart. For i = 3 the id is c3, the file c3.xhtml and the title 第3章.
  for (int i = 1; i <= count; ++i) {
    const QString name = QStringLiteral("c%1.xhtml").arg(i);
    manifest += QStringLiteral("<item id=\"c%1\" href=\"%2\" media-type=\"application/xhtml+xml\"/>").arg(i).arg(name);
    spine += QStringLiteral("<itemref idref=\"c%1\"/>").arg(i);
    nav += QStringLiteral("<li><a href=\"%1\">第%2章</a></li>").arg(name).arg(i);
    members.append({name, xhtml(QStringLiteral("<h1>第%1章</h1>").arg(i) + paragraph.repeated(paragraphs), false)});
  }
  // Added after the loop, because the list of links is complete only then; the same goes for the
  // package file.
  members.append({QStringLiteral("nav.xhtml"), xhtml(QStringLiteral("<nav epub:type=\"toc\"><ol>%1</ol></nav>").arg(nav), false)});
  members.append({QStringLiteral("content.opf"), QStringLiteral(R"(<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="3.0">
<metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>长书</dc:title></metadata>
<manifest><item id="nav" href="nav.xhtml" media-type="application/xhtml+xml" properties="nav"/>%1</manifest><spine>%2</spine></package>)")
                                                     .arg(manifest, spine).toUtf8()});
  writeZip(path, members);
  return path;
}

}  // namespace BookFixtures
