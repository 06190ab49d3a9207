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

  // Editor positions count a break as one, document positions as two; both
  // count 𠀀 as two UTF-16 code units.
  void positions_data() {
    QTest::addColumn<QString>("editor");
    QTest::addColumn<int>("editorPosition");
    QTest::addColumn<int>("documentPosition");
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
  }
  void positions() {
    QFETCH(QString, editor);
    QFETCH(int, editorPosition);
    QFETCH(int, documentPosition);
    QFETCH(QString, fromCaret);
    QCOMPARE(MemoText::documentPosition(editor, editorPosition), qsizetype(documentPosition));
    QCOMPARE(MemoText::documentFrom(editor, editorPosition), fromCaret);
    const QString document = MemoText::toDocument(editor);
    QCOMPARE(document.mid(documentPosition), fromCaret);
    QCOMPARE(MemoText::editorPosition(document, documentPosition),
             qsizetype(std::clamp<int>(editorPosition, 0, editor.size())));
  }

  void documentPositionInsideABreakMapsToTheBreak() {
    const QString document = u"a\r\nb"_qs;
    QCOMPARE(MemoText::editorPosition(document, 2), qsizetype(1));
    QCOMPARE(MemoText::editorPosition(document, 3), qsizetype(2));
  }
};

QTEST_GUILESS_MAIN(TestMemoText)
#include "tst_memo_text.moc"
