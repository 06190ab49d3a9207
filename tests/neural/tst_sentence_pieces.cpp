// Where a neural voice cuts its text (after each sentence, so the first one
// is heard early) and the words its follow-along mark moves over.
#include <QtTest>

#include "SentencePieces.h"

using namespace Vexlora::Engine;
using Spans = std::vector<std::pair<std::size_t, std::size_t>>;
// QFETCH carries this type through a QVariant, so it must be a known metatype. The alias is needed
// too: the commas in the full type would split the macro's argument.
Q_DECLARE_METATYPE(Spans)

namespace {

std::u32string u32(const QString& s) {
  std::u32string out;
  // Each element is a whole code point, so offsets and limits in this test count characters, not
  // UTF-16 units.
  for (char32_t c : s.toUcs4()) out += c;
  return out;
}

// The text cut into pieces, joined with "|".
QString cut(const QString& text, std::size_t maxLength) {
  const std::u32string t = u32(text);
  QString out;
  for (std::size_t begin = 0; begin < t.size();) {
    const std::size_t end = sentenceEnd(t, begin, maxLength);
    // Without this check an end that does not advance would loop for ever; the returned text makes
    // the row fail instead.
    if (end <= begin) return "no progress";
    if (!out.isEmpty()) out += '|';
    out += QString::fromUcs4(t.data() + begin, qsizetype(end - begin));
    begin = end;
  }
  return out;
}

}  // namespace

class TestSentencePieces : public QObject {
  Q_OBJECT

 private slots:
  void cutsAfterEachSentence_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("pieces");
    QTest::newRow("chinese marks") << "你好。我们走吧！真的吗？好；" << 300 << "你好。|我们走吧！|真的吗？|好；";
    QTest::newRow("closing quote stays") << "他说：“走吧。”然后走了。" << 300 << "他说：“走吧。”|然后走了。";
    QTest::newRow("marks together") << "什么？！好……" << 300 << "什么？！|好……";
    // The same marks as the program's cuts: brackets close with the sentence
    // inside them, and the full-width full stop ends one.
    QTest::newRow("closing brackets stay") << "【注意。】然后〈好。〉再［是。］了" << 300
                                           << "【注意。】|然后〈好。〉|再［是。］|了";
    QTest::newRow("full-width full stop") << "第一．第二" << 300 << "第一．|第二";
    QTest::newRow("line break") << "第一行\n第二行" << 300 << "第一行\n|第二行";
    // The dot in 3.5 has a digit after it, so it does not cut. The space after a mark opens the
    // next piece, so the joined pieces keep the whole text.
    QTest::newRow("ascii before a space only") << "It is 3.5 m. Yes! ok" << 300 << "It is 3.5 m.| Yes!| ok";
    QTest::newRow("commas do not end a sentence") << "一，二，三。" << 300 << "一，二，三。";
    // The second comma is character 12, so the first piece fills the limit exactly; the comma at 6
    // is passed over.
    QTest::newRow("no end within the limit: at a clause") << "一二三四五，六七八九十，甲乙丙丁" << 12
                                                           << "一二三四五，六七八九十，|甲乙丙丁";
    // Eight characters from 0 reach "abc defg", so the cut goes back to 4, after the space; from
    // there "defgh ij" goes back to 10.
    QTest::newRow("no end, no clause: never inside a word") << "abc defgh ijk" << 8 << "abc |defgh |ijk";
  }
  void cutsAfterEachSentence() {
    QFETCH(QString, text);
    QFETCH(int, maxLength);
    QFETCH(QString, pieces);
    QCOMPARE(cut(text, std::size_t(maxLength)), pieces);
  }

  void marksCharactersAndWords_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Spans>("words");
    QTest::newRow("han characters one by one") << "你好，世界。" << Spans{{0, 1}, {1, 2}, {3, 4}, {4, 5}};
    // Spans are begin and past-the-end offsets: Windows is 1 to 8, the space at 8 belongs to none,
    // 10 is 9 to 11.
    QTest::newRow("latin words and numbers whole") << "用Windows 10电脑" << Spans{{0, 1}, {1, 8}, {9, 11}, {11, 12}, {12, 13}};
    QTest::newRow("apostrophe inside a word") << "don't stop" << Spans{{0, 5}, {6, 10}};
    QTest::newRow("only punctuation and spaces") << "。 ，！ “”" << Spans{};
    QTest::newRow("other scripts by character") << "こんにちは" << Spans{{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}};
  }
  void marksCharactersAndWords() {
    QFETCH(QString, text);
    QFETCH(Spans, words);
    const std::u32string t = u32(text);
    QCOMPARE(markedWords(t, 0, t.size()), words);
  }
};

QTEST_GUILESS_MAIN(TestSentencePieces)
#include "tst_sentence_pieces.moc"
