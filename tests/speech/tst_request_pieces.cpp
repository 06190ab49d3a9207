// Where a long request's text is cut for the engine: every cut is a good
// one of the best kind found in the piece's second half, pieces never pass
// the limit, a surrogate pair is never split, and the pieces put together
// are the text.
#include <QtTest>

#include "RequestPieces.h"

using Vexlora::RequestPieces;

class TestRequestPieces : public QObject {
  Q_OBJECT

  // The text as the pieces it is cut into, joined by '|'.
  static QString cut(const QString& text, qsizetype maxLength, qsizetype firstLength = 0) {
    const RequestPieces pieces(maxLength, firstLength);
    QStringList parts;
    for (qsizetype begin = 0; begin < text.size();) {
      const qsizetype end = pieces.pieceEnd(text, begin);
      const qsizetype limit = begin == 0 && firstLength > 0 ? firstLength : maxLength;
      if (end <= begin || end - begin > limit) return QStringLiteral("bad cut at %1").arg(begin);
      parts << text.mid(begin, end - begin);
      begin = end;
    }
    return parts.join(u'|');
  }

 private slots:
  void cuts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("pieces");
    QTest::newRow("empty") << QString() << 4 << QString();
    QTest::newRow("fits whole") << QStringLiteral("一二三。") << 4 << QStringLiteral("一二三。");
    QTest::newRow("after the last sentence end that fits")
        << QStringLiteral("一二。三四。五六七八") << 8 << QStringLiteral("一二。三四。|五六七八");
    QTest::newRow("closing quote stays with its mark")
        << QStringLiteral("他说好。“走。”然后") << 7 << QStringLiteral("他说好。|“走。”然后");
    QTest::newRow("run of marks stays whole")
        << QStringLiteral("一二。三四？！五六") << 6 << QStringLiteral("一二。|三四？！五六");
    QTest::newRow("line break") << QStringLiteral("一二三\n四五六七八") << 6 << QStringLiteral("一二三\n|四五六七八");
    QTest::newRow("CR LF stays whole") << QStringLiteral("一。\r\n三四") << 3 << QStringLiteral("一。|\r\n|三四");
    QTest::newRow("Latin: full stop before a space, not a decimal point")
        << QStringLiteral("Go on. It is 3.5 m") << 10 << QStringLiteral("Go on.| It is |3.5 m");
    QTest::newRow("Latin words: after a space")
        << QStringLiteral("one two three four") << 8 << QStringLiteral("one two |three |four");
    QTest::newRow("no break at all: at the limit")
        << QStringLiteral("一二三四五六七八九十") << 4 << QStringLiteral("一二三四|五六七八|九十");
  }
  void cuts() {
    QFETCH(QString, text);
    QFETCH(int, maxLength);
    QFETCH(QString, pieces);
    QCOMPARE(cut(text, maxLength), pieces);
  }

  // Reading aloud sends a short first piece, cut by the same rules within
  // its own length; the pieces after it take the usual length.
  void firstPieceHasItsOwnLength_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("firstLength");
    QTest::addColumn<QString>("pieces");
    QTest::newRow("sentence end within the first length")
        << QStringLiteral("一二。三四。五六七八。九十") << 4 << QStringLiteral("一二。|三四。五六七八。|九十");
    QTest::newRow("no break: at the first length, then the usual")
        << QStringLiteral("一二三四五六七八九十") << 3 << QStringLiteral("一二三|四五六七八九十");
    QTest::newRow("a short text is one piece") << QStringLiteral("一二三。") << 6 << QStringLiteral("一二三。");
    QTest::newRow("no first length: the usual length from the start")
        << QStringLiteral("一二。三四。五六七八。九十") << 0 << QStringLiteral("一二。三四。|五六七八。九十");
  }
  void firstPieceHasItsOwnLength() {
    QFETCH(QString, text);
    QFETCH(int, firstLength);
    QFETCH(QString, pieces);
    QCOMPARE(cut(text, 8, firstLength), pieces);
  }

  // A run of characters beyond the basic plane, each a surrogate pair, cut
  // at every odd and even limit: no piece starts or ends inside a pair.
  void surrogatePairsStayWhole() {
    const QString pair = QString::fromUcs4(U"𠀀");
    QString text = QStringLiteral("a");
    for (int i = 0; i < 40; ++i) text += pair;
    for (qsizetype maxLength : {2, 3, 5, 8}) {
      const RequestPieces pieces(maxLength);
      for (qsizetype begin = 0; begin < text.size();) {
        const qsizetype end = pieces.pieceEnd(text, begin);
        QVERIFY(end > begin && end - begin <= maxLength);
        QVERIFY2(!text[end - 1].isHighSurrogate(), qPrintable(QStringLiteral("limit %1, cut at %2").arg(maxLength).arg(end)));
        begin = end;
      }
    }
  }

  // Millions of units, as the text area holds them: pieces of at most the
  // default length, cut at sentence ends, joined back into the text.
  void longTextAtSentenceEnds() {
    QString text;
    const QString sentence = QStringLiteral("天气很好，我们去公园散步吧。");
    while (text.size() < 3 * RequestPieces::kDefaultLength) text += sentence;
    const RequestPieces pieces;
    QString joined;
    int count = 0;
    for (qsizetype begin = 0; begin < text.size(); ++count) {
      const qsizetype end = pieces.pieceEnd(text, begin);
      QVERIFY(end - begin <= RequestPieces::kDefaultLength);
      QVERIFY(end - begin > RequestPieces::kDefaultLength / 2 || end == text.size());
      QCOMPARE(text[end - 1], QChar(u'。'));
      joined += QStringView(text).mid(begin, end - begin);
      begin = end;
    }
    QCOMPARE(count, 4);
    QCOMPARE(joined, text);
  }
};

QTEST_GUILESS_MAIN(TestRequestPieces)
#include "tst_request_pieces.moc"
