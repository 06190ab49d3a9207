// Books of every kind the program opens, written at test time as real files,
// come out as the same plain text paragraph by paragraph with the book's own
// chapters; hostile and broken ones are refused with a message, and the
// worker can be cancelled.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "BookChapterRanges.h"
#include "BookFixtures.h"
#include "BookImporter.h"
#include "BookText.h"
#include "ImportControl.h"

using Vexlora::BookChapter;
using Vexlora::BookChapters;
using Vexlora::BookImporter;
using Vexlora::ImportControl;
using Vexlora::ImportedBook;

namespace {

using Toc = QList<QPair<QString, int>>;
using Maker = std::function<QString(const QString& folder)>;

ImportedBook import(const QString& path) {
  ImportControl control;
  return BookImporter::import(path, control);
}

// The message the importer refuses the file with, or "" when it opened it.
QString refusal(const QString& path) {
  try {
    import(path);
    return {};
  } catch (const std::runtime_error& e) {
    return QString::fromUtf8(e.what());
  }
}

// Chapters given as title and level: each starts where its title's line does.
BookChapters chaptersAt(const QString& text, const Toc& titles) {
  BookChapters chapters;
  for (const auto& [title, level] : titles) {
    const qsizetype at = text.indexOf(u'\n' + title + u'\n');
    chapters.append({title, at < 0 ? text.indexOf(title) : at + 1, level});
  }
  return chapters;
}

// META-INF/encryption.xml listing one part as encrypted with `algorithm`.
QByteArray encryption(const char* algorithm, const char* part) {
  return QStringLiteral(
             "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
             "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData><enc:EncryptionMethod Algorithm=\"%1\"/>"
             "<enc:CipherData><enc:CipherReference URI=\"%2\"/></enc:CipherData></enc:EncryptedData></encryption>")
      .arg(QLatin1String(algorithm), QLatin1String(part))
      .toUtf8();
}

const QString kChapterOne = QStringLiteral("第一章 风起\n");
const QString kTable = QStringLiteral("第二章 表格\n名字 年龄\n张三 十八\n第一节\nHello world again.\n");
const QString kChapterThree = QStringLiteral("第三章 繁體\n這是繁體中文的章節。");
const Toc kToc = {{QStringLiteral("第一章 风起"), 1},
                                         {QStringLiteral("第二章 表格"), 1},
                                         {QStringLiteral("第一节"), 2},
                                         {QStringLiteral("第三章 繁體"), 1}};

}  // namespace

Q_DECLARE_METATYPE(Maker)

class TestBookImport : public QObject {
  Q_OBJECT
 private slots:
  void formats_data() {
    QTest::addColumn<Maker>("make");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Toc>("toc");
    // Every book has the picture, which is never read, and the footnote,
    // which is read where each format puts it; its mark in the text is not.
    const QString dash = QStringLiteral("天色渐暗—风从山谷里吹来。\n");
    const QString comma = QStringLiteral("天色渐暗，风从山谷里吹来。\n");
    const QString note = QStringLiteral("注：这是脚注。");
    QTest::newRow("EPUB 3, navigation document")
        << Maker(BookFixtures::epub3) << kChapterOne + dash + note + u'\n' + kTable + kChapterThree << kToc;
    QTest::newRow("EPUB 2, NCX, XHTML 1.1 entities")
        << Maker(BookFixtures::epub2) << kChapterOne + dash + note + u'\n' + kTable + kChapterThree << kToc;
    QTest::newRow("HTML tag soup, headings")
        << Maker(BookFixtures::html) << kChapterOne + dash + kTable + kChapterThree + u'\n' + note << kToc;
    QTest::newRow("FB2, sections, notes body")
        << Maker(BookFixtures::fb2) << kChapterOne + comma + kTable + kChapterThree + QStringLiteral("\n注释\n1\n") + note
        << kToc + Toc{{QStringLiteral("注释"), 1}};
    QTest::newRow("DOCX, heading styles, deleted text, notes after the body")
        << Maker(BookFixtures::docx) << kChapterOne + comma + kTable + kChapterThree + u'\n' + note << kToc;
    QTest::newRow("ODT, outline levels, generated contents left out")
        << Maker(BookFixtures::odt) << kChapterOne + comma + note + u'\n' + kTable + kChapterThree << kToc;
  }
  void formats() {
    QFETCH(Maker, make);
    QFETCH(QString, text);
    QFETCH(Toc, toc);
    QTemporaryDir folder;
    const ImportedBook book = import(make(folder.path()));
    QCOMPARE(book.title, QStringLiteral("测试之书"));
    QCOMPARE(book.text, text);
    QCOMPARE(book.chapters, chaptersAt(text, toc));
  }

  // Lines joined into paragraphs, a hyphenated word whole again, the running
  // header and the page numbers gone; no outline, so no chapters of its own.
  void pdfTextLayer() {
    QTemporaryDir folder;
    const ImportedBook book = import(BookFixtures::pdf(folder.path()));
    QCOMPARE(book.title, QStringLiteral("测试之书"));
    QCOMPARE(book.text, QStringLiteral("第一章 风起\n天色渐暗，风从山谷里吹来，吹过了村口的老槐树，也吹动了屋檐下的灯笼。\n"
                                       "The weather was complicated that evening.\n第二章 表格\n名字 年龄 张三 十八\n") +
                            kChapterThree);
    QVERIFY(book.chapters.isEmpty());
  }

  // The outline gives the chapters: at the heading's own line when the page
  // shows the title, else at the page's start; nesting as the outline's.
  void pdfOutline() {
    QTemporaryDir folder;
    const QString path = BookFixtures::outlinedPdf(folder.path());
    if (path.isEmpty()) QSKIP("Ghostscript (gs) is needed to add an outline: scripts/install-deps.sh installs it");
    const ImportedBook book = import(path);
    const QString text = QStringLiteral(
        "Chapter One\nIt was a dark night.\nSome closing words of chapter one.\nChapter Two\nThe morning came.\n"
        "A section begins here.");
    QCOMPARE(book.text, text);
    const BookChapters expected = {{QStringLiteral("Chapter One"), 0, 1},
                                   {QStringLiteral("Chapter Two"), text.indexOf(QStringLiteral("Chapter Two")), 1},
                                   {QStringLiteral("第一节"), text.indexOf(QStringLiteral("A section")), 2}};
    QCOMPARE(book.chapters, expected);
  }

  void refused_data() {
    QTest::addColumn<Maker>("make");
    QTest::addColumn<QString>("message");
    const auto epubWith = [](BookFixtures::Members members) {
      return Maker([members](const QString& folder) {
        const QString path = folder + QStringLiteral("/hostile.epub");
        BookFixtures::writeZip(path, members);
        return path;
      });
    };
    BookFixtures::Members bomb = BookFixtures::epub3Members();
    bomb.append({QStringLiteral("OEBPS/filler.xhtml"), QByteArray(80 * 1024 * 1024, ' ')});
    QTest::newRow("zip bomb") << epubWith(bomb) << QStringLiteral("解压后过大");

    BookFixtures::Members outside = BookFixtures::epub3Members();
    for (auto& [name, data] : outside)
      if (name.endsWith(QLatin1String(".opf"))) data.replace("href=\"c2.xhtml\"", "href=\"../../../etc/passwd\"");
    QTest::newRow("manifest outside the archive") << epubWith(outside) << QStringLiteral("压缩包以外");

    BookFixtures::Members drm = BookFixtures::epub3Members();
    drm.append({QStringLiteral("META-INF/encryption.xml"), encryption("http://www.w3.org/2001/04/xmlenc#aes128-cbc", "OEBPS/c1.xhtml")});
    QTest::newRow("DRM") << epubWith(drm) << QStringLiteral("数字版权保护（DRM）");

    BookFixtures::Members empty = BookFixtures::epub3Members();
    for (auto& [name, data] : empty)
      if (name.endsWith(QLatin1String(".opf"))) data.replace("<itemref idref=\"c", "<itemref idref=\"none");
    QTest::newRow("no text") << epubWith(empty) << QStringLiteral("没有可以朗读的文字");

    const auto truncated = [](Maker make, const QString& name) {
      return Maker([make, name](const QString& folder) {
        QFile file(make(folder));
        file.open(QIODevice::ReadOnly);
        const QByteArray half = file.read(file.size() / 2);
        QFile cut(folder + u'/' + name);
        cut.open(QIODevice::WriteOnly);
        cut.write(half);
        return cut.fileName();
      });
    };
    QTest::newRow("truncated EPUB") << truncated(BookFixtures::epub3, QStringLiteral("cut.epub")) << QStringLiteral("已损坏或不完整");
    QTest::newRow("truncated DOCX") << truncated(BookFixtures::docx, QStringLiteral("cut.docx")) << QStringLiteral("已损坏或不完整");
    QTest::newRow("truncated FB2") << truncated(BookFixtures::fb2, QStringLiteral("cut.fb2")) << QStringLiteral("不是有效的 FB2");
    QTest::newRow("PDF without text") << Maker(BookFixtures::scannedPdf) << QStringLiteral("没有文字层");
    QTest::newRow("a text file named .epub") << Maker([](const QString& folder) {
      QFile file(folder + QStringLiteral("/plain.epub"));
      file.open(QIODevice::WriteOnly);
      file.write("只是一个文本文件。");
      return file.fileName();
    }) << QStringLiteral("不是有效的 EPUB");
    // ZIP files with the wrong insides: named as office documents, they are
    // not ones, which the message says instead of calling them damaged.
    const auto zipNamed = [](const QString& name) {
      return Maker([name](const QString& folder) {
        const QString path = folder + u'/' + name;
        BookFixtures::writeZip(path, {{QStringLiteral("readme.txt"), QByteArrayLiteral("not a document")}});
        return path;
      });
    };
    QTest::newRow("a ZIP named .docx") << zipNamed(QStringLiteral("a.docx"))
                                      << QStringLiteral("“a.docx”不是 Word 文档（缺少 word/document.xml）");
    QTest::newRow("a ZIP named .odt") << zipNamed(QStringLiteral("a.odt"))
                                     << QStringLiteral("“a.odt”不是 OpenDocument 文本（缺少 content.xml）");
    QTest::newRow("missing file") << Maker([](const QString& folder) { return folder + QStringLiteral("/gone.pdf"); })
                                  << QStringLiteral("无法打开文件");
  }
  void refused() {
    QFETCH(Maker, make);
    QFETCH(QString, message);
    QTemporaryDir folder;
    const QString got = refusal(make(folder.path()));
    QVERIFY2(got.contains(message), qPrintable(got));
  }

  // Fonts obfuscated the standard way are listed in encryption.xml too; such
  // a book is no DRM book.
  void obfuscatedFontsAreNoDrm() {
    QTemporaryDir folder;
    BookFixtures::Members members = BookFixtures::epub3Members();
    members.append({QStringLiteral("META-INF/encryption.xml"), encryption("http://www.idpf.org/2008/embedding", "OEBPS/fonts/a.otf")});
    const QString path = folder.filePath(QStringLiteral("fonts.epub"));
    BookFixtures::writeZip(path, members);
    QCOMPARE(refusal(path), QString());
  }

  // A table of contents of ten thousand entries keeps them all, in order.
  void tenThousandChapters() {
    QTemporaryDir folder;
    const ImportedBook book = import(BookFixtures::largeEpub(folder.filePath(QStringLiteral("long.epub")), 10000, 1));
    QCOMPARE(book.chapters.size(), 10000);
    QCOMPARE(book.chapters.back().title, QStringLiteral("第10000章"));
    QVERIFY(book.text.mid(book.chapters.back().position).startsWith(QStringLiteral("第10000章\n")));
    QVERIFY(std::is_sorted(book.chapters.cbegin(), book.chapters.cend(),
                           [](const BookChapter& a, const BookChapter& b) { return a.position < b.position; }));
  }

  // An entry listed twice at the same place and level is kept once; the same
  // title elsewhere or at another level is another entry, and entries taken
  // away (found headings replaced by the table of contents) may come again.
  void repeatedEntriesAreKeptOnce() {
    Vexlora::BookText text;
    text.append(u"第一章");
    text.endParagraph();
    text.addChapter(QStringLiteral("第一章"), 0, 1);
    text.addChapter(QStringLiteral(" 第一章 "), 0, 1);
    text.addChapter(QStringLiteral("第一章"), 0, 2);
    text.addChapter(QStringLiteral("第一章"), 3, 1);
    QCOMPARE(text.chapters().size(), 3);
    QCOMPARE(text.takeChapters().size(), 3);
    text.addChapter(QStringLiteral("第一章"), 0, 1);
    QCOMPARE(text.chapters(), (BookChapters{{QStringLiteral("第一章"), 0, 1}}));
  }

  // Progress climbs to 100; cancelling from it stops the import with ImportCancelled.
  void progressAndCancel() {
    QTemporaryDir folder;
    const QString path = BookFixtures::largeEpub(folder.filePath(QStringLiteral("long.epub")), 200, 20);
    QList<int> reported;
    ImportControl watched([&](int percent) { reported.append(percent); });
    BookImporter::import(path, watched);
    QVERIFY(std::is_sorted(reported.cbegin(), reported.cend()));
    QCOMPARE(reported.back(), 100);

    ImportControl* self = nullptr;
    ImportControl cancelling([&](int percent) {
      if (percent > 10) self->cancel();
    });
    self = &cancelling;
    QVERIFY_THROWS_EXCEPTION(Vexlora::ImportCancelled, BookImporter::import(path, cancelling));
  }

  // The book's chapters cut the document text (CR LF breaks) where the text
  // area shows them: a title page before the first becomes 开头, an entry
  // at the same place as the next (a chapter whose first section starts at
  // once) has no file of its own.
  void chapterRanges() {
    const QString text = QStringLiteral("书名\r\n第一卷\r\n第一章\r\n风起。\r\n第二章\r\n云涌。");
    // Text-area positions: every break counts one.
    const BookChapters chapters = {{QStringLiteral("第一卷"), 3, 1},
                                   {QStringLiteral("第一章"), 7, 2},
                                   {QStringLiteral("第二章"), 15, 2},
                                   {QStringLiteral("第二章 上"), 15, 3}};
    const std::vector<Vexlora::Chapter> ranges = Vexlora::BookChapterRanges::of(chapters, text);
    QCOMPARE(ranges.size(), std::size_t(4));
    const auto cut = [&](std::size_t i) { return text.mid(ranges[i].start, ranges[i].length); };
    QCOMPARE(ranges[0].title, QStringLiteral("开头"));
    QCOMPARE(cut(0), QStringLiteral("书名\r\n"));
    QCOMPARE(cut(1), QStringLiteral("第一卷\r\n"));
    QCOMPARE(ranges[2].title, QStringLiteral("第一章"));
    QCOMPARE(cut(2), QStringLiteral("第一章\r\n风起。\r\n"));
    QCOMPARE(ranges[3].title, QStringLiteral("第二章 上"));
    QCOMPARE(cut(3), QStringLiteral("第二章\r\n云涌。"));
    // The same chapters in the importer's own text ("\n" breaks) cut it alike.
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(plain.mid(Vexlora::BookChapterRanges::of(chapters, plain)[2].start, 4), QStringLiteral("第一章\n"));
    QVERIFY(Vexlora::BookChapterRanges::of({}, text).empty());
  }

  void kinds() {
    for (const QString name : {"a.epub", "B.EPUB", "c.fb2", "d.htm", "e.html", "f.xhtml", "g.docx", "h.odt", "i.pdf"})
      QVERIFY2(BookImporter::isBook(name), qPrintable(name));
    for (const QString name : {"a.txt", "b.doc", "c.zip", "epub", "d.epub.txt"}) QVERIFY2(!BookImporter::isBook(name), qPrintable(name));
    QCOMPARE(BookImporter::filter(), QStringLiteral("电子书 (*.epub *.fb2 *.htm *.html *.xhtml *.docx *.odt *.pdf)"));
  }
};

QTEST_MAIN(TestBookImport)
#include "tst_book_import.moc"
