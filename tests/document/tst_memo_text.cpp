#include <QTest>

#include "MemoText.h"

using namespace Vexlora;

class TestMemoText : public QObject {
  Q_OBJECT
 private slots:
  void documentAndEditorText_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("editor");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("one line") << u"中文𠀀"_qs << u"中文𠀀"_qs;
    QTest::newRow("breaks") << u"a\r\n\r\nb\r\n"_qs << u"a\n\nb\n"_qs;
  }
  void documentAndEditorText() {
    QFETCH(QString, document);
    QFETCH(QString, editor);
    QCOMPARE(MemoText::toEditor(document), editor);
    QCOMPARE(MemoText::toDocument(editor), document);
    // toRawText() and selectedText() separate lines with U+2029.
    QCOMPARE(MemoText::toDocument(QString(editor).replace(u'\n', QChar::ParagraphSeparator)), document);
  }

  void loneBreaksInDocumentTextAreBreaksInTheEditor() {
    QCOMPARE(MemoText::toEditor(u"a\rb\nc\n\rd"_qs), u"a\nb\nc\n\nd"_qs);
  }

  // A document position is a text area position: every line break counts
  // one, 𠀀 two. In the document text (CR LF breaks) the LF of a pair has
  // no position of its own.
  void positions_data() {
    QTest::addColumn<QString>("editor");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("documentIndex");
    QTest::addColumn<QString>("fromCaret");
    const QString text = u"𠀀a\n\nb𠀀\nc"_qs;  // document: 𠀀a␍␊␍␊b𠀀␍␊c
    QTest::newRow("start") << text << 0 << 0 << u"𠀀a\r\n\r\nb𠀀\r\nc"_qs;
    QTest::newRow("after 𠀀") << text << 2 << 2 << u"a\r\n\r\nb𠀀\r\nc"_qs;
    QTest::newRow("before first break") << text << 3 << 3 << u"\r\n\r\nb𠀀\r\nc"_qs;
    QTest::newRow("empty line") << text << 4 << 5 << u"\r\nb𠀀\r\nc"_qs;
    QTest::newRow("third line") << text << 5 << 7 << u"b𠀀\r\nc"_qs;
    QTest::newRow("last line") << text << 9 << 12 << u"c"_qs;
    QTest::newRow("end") << text << 10 << 13 << QString();
    QTest::newRow("past the end") << text << 99 << 13 << QString();
    QTest::newRow("negative") << text << -1 << 0 << u"𠀀a\r\n\r\nb𠀀\r\nc"_qs;
    QTest::newRow("U+2029 separators") << u"a\u2029b"_qs << 2 << 3 << u"b"_qs;
    // Shift+Enter: a line break inside the block, one position like any other.
    QTest::newRow("U+2028 line separator") << u"a\u2028b\u2029c"_qs << 2 << 3 << u"b\r\nc"_qs;
  }
  void positions() {
    QFETCH(QString, editor);
    QFETCH(int, position);
    QFETCH(int, documentIndex);
    QFETCH(QString, fromCaret);
    QCOMPARE(MemoText::documentFrom(editor, position), fromCaret);
    const QString document = MemoText::toDocument(editor);
    QCOMPARE(document.mid(documentIndex), fromCaret);
    QCOMPARE(MemoText::position(MemoText::lineFeedsOfPairs(document), documentIndex),
             std::clamp<int>(position, 0, editor.size()));
  }

  // U+2029 read from a file is a block break in the text area and comes
  // back as U+2029 where it stood; every other break comes back as CR LF.
  void paragraphSeparatorsSurvive_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QList<qsizetype>>("separators");
    QTest::newRow("none") << u"a\r\nb"_qs << QList<qsizetype>{};
    QTest::newRow("one among CR LF") << u"a\r\nb\u2029c\r\n"_qs << QList<qsizetype>{1};
    QTest::newRow("first and last") << u"\u2029a\r\n\u2029"_qs << QList<qsizetype>{0, 2};
    QTest::newRow("two in a row") << u"a\u2029\u2029b"_qs << QList<qsizetype>{0, 1};
  }
  void paragraphSeparatorsSurvive() {
    QFETCH(QString, document);
    QFETCH(QList<qsizetype>, separators);
    QCOMPARE(MemoText::paragraphSeparators(document), separators);
    const QString editor = MemoText::toEditor(document);
    QVERIFY(!editor.contains(QChar::ParagraphSeparator));
    QCOMPARE(MemoText::toDocument(editor, separators), document);
  }
};

QTEST_GUILESS_MAIN(TestMemoText)
#include "tst_memo_text.moc"
