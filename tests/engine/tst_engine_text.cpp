/*
 * Checks how raw text is made ready for synthesis: split into Chinese and Latin runs, cleaned of
 * characters that cannot be spoken, broken up where one token runs too long, and cut into pieces
 * of limited length. Tables of examples fix the single rules, and loops over random texts check
 * what must hold for whatever input they make. Positions tie it together: runs and piece ends
 * count code points, while PreparedText leads from its own code points back to UTF-16 positions in
 * the original, even where it has put spaces in. The tests keep no shared state and can run in any
 * order.
 */
#include <QTest>

#include "LongTokens.h"
#include "PreparedText.h"
#include "RandomText.h"
#include "ScriptRuns.h"
#include "TextPieces.h"

using namespace Vexlora::Engine;

Q_DECLARE_METATYPE(std::u32string)
Q_DECLARE_METATYPE(std::u16string)

namespace {

using Runs = std::vector<ScriptRun>;
constexpr ScriptKind C = ScriptKind::Chinese;
constexpr ScriptKind L = ScriptKind::Latin;

// Writes runs as one string, such as C"我用" L"Windows", so a table row can hold the expected result
// and a failure shows all the runs at once. The runs must come from this same text, since their
// half-open ranges index into it.
QString describe(const Runs& runs, std::u32string_view text) {
  QStringList parts;
  for (const ScriptRun& r : runs) {
    const std::u32string piece(text.substr(r.begin, r.end - r.begin));
    parts << QString("%1\"%2\"").arg(r.kind == L ? "L" : "C", QString::fromUcs4(piece.data(), qsizetype(piece.size())));
  }
  return parts.join(' ');
}

}  // namespace

class TestEngineText : public QObject {
  Q_OBJECT
 private slots:
  void splitsLatinWordsFromChinese_data() {
    QTest::addColumn<std::u32string>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("english inside chinese") << std::u32string(U"我用Windows电脑") << "C\"我用\" L\"Windows\" C\"电脑\"";
    QTest::newRow("digits inside a word") << std::u32string(U"装Win10系统") << "C\"装\" L\"Win10\" C\"系统\"";
    // The digit goes to the Chinese side and only the capital is Latin. In the next row the
    // lowercase letters after the digit keep 3dmax together as one word.
    QTest::newRow("digits before capitals are said in chinese") << std::u32string(U"看3D电影") << "C\"看3\" L\"D\" C\"电影\"";
    QTest::newRow("digits before a lowercase word") << std::u32string(U"看3dmax") << "C\"看\" L\"3dmax\"";
    QTest::newRow("apostrophe inside") << std::u32string(U"他说don't走") << "C\"他说\" L\"don't\" C\"走\"";
    // An apostrophe belongs to a Latin word only with letters on both sides, so both outer ones
    // here fall into Chinese runs.
    QTest::newRow("apostrophe not inside") << std::u32string(U"'tis'") << "C\"'\" L\"tis\" C\"'\"";
    // Marks and spaces between two Latin words stay inside the run, while the mark after the last
    // word goes to the Chinese that follows.
    QTest::newRow("phrase kept whole") << std::u32string(U"说Hello, my friend!好") << "C\"说\" L\"Hello, my friend\" C\"!好\"";
    QTest::newRow("number between words") << std::u32string(U"Windows 10 Pro") << "L\"Windows 10 Pro\"";
    // A number joins a Latin run only with Latin words on both sides, as in "Windows 10 Pro".
    // After iPhone no such word follows directly, so 15 goes to the Chinese run along with its
    // spaces.
    QTest::newRow("number after last word") << std::u32string(U"iPhone 15 和 iPad") << "L\"iPhone\" C\" 15 和 \" L\"iPad\"";
    QTest::newRow("digits alone are chinese") << std::u32string(U"2024年3月") << "C\"2024年3月\"";
    QTest::newRow("accented letters") << std::u32string(U"咖啡café馆") << "C\"咖啡\" L\"café\" C\"馆\"";
    QTest::newRow("full-width letters are not latin") << std::u32string(U"ＡＢＣ") << "C\"ＡＢＣ\"";
    QTest::newRow("empty") << std::u32string() << "";
    QTest::newRow("latin only") << std::u32string(U"abc") << "L\"abc\"";
    QTest::newRow("number with a unit is chinese") << std::u32string(U"跑了5km。") << "C\"跑了5km。\"";
    QTest::newRow("decimal with a unit") << std::u32string(U"重3.5kg") << "C\"重3.5kg\"";
    QTest::newRow("degrees celsius") << std::u32string(U"气温25°C") << "C\"气温25°C\"";
    QTest::newRow("unit then english") << std::u32string(U"跑5km then rest") << "C\"跑5km \" L\"then rest\"";
    QTest::newRow("speed with its unit") << std::u32string(U"时速5km/h") << "C\"时速5km/h\"";
    // A capital followed by digits is split, with the number left to the Chinese side, whereas
    // Win10 stays whole.
    QTest::newRow("letters of a code") << std::u32string(U"坐G1503次") << "C\"坐\" L\"G\" C\"1503次\"";
    QTest::newRow("lowercase word with digits") << std::u32string(U"用Win10") << "C\"用\" L\"Win10\"";
    QTest::newRow("not a unit") << std::u32string(U"5G网络") << "C\"5\" L\"G\" C\"网络\"";
    QTest::newRow("time of day and era stay chinese") << std::u32string(U"7pm和221BC") << "C\"7pm和221BC\"";
    QTest::newRow("era before a year") << std::u32string(U"建于AD1200年") << "C\"建于AD1200年\"";
    // The same 5km is Chinese in "跑5km then rest". Here it has English words on both sides, and
    // that outweighs the unit rule.
    QTest::newRow("unit inside a phrase") << std::u32string(U"run 5km today") << "L\"run 5km today\"";
  }
  void splitsLatinWordsFromChinese() {
    QFETCH(std::u32string, text);
    QFETCH(QString, expected);
    QCOMPARE(describe(splitScriptRuns(text), text), expected);
  }

  // Whatever the text, the runs cover it in order, none empty, kinds alternating.
  void runsCoverTheText() {
    const std::u32string alphabet = U"ab Z9'’,.-中文𠀀\r\n\0éＡ১";
    std::uint32_t seed = 12345;
    for (int round = 0; round < 2000; ++round) {
      const std::u32string text = randomText(alphabet, round % 40, seed);
      const Runs runs = splitScriptRuns(text);
      // Where the next run has to begin. Ending at the text size proves full cover, and the check
      // on kinds proves that no stretch of one kind was broken into two runs.
      std::size_t at = 0;
      for (std::size_t i = 0; i < runs.size(); ++i) {
        QCOMPARE(runs[i].begin, at);
        QVERIFY(runs[i].end > runs[i].begin);
        if (i > 0) QVERIFY(runs[i].kind != runs[i - 1].kind);
        at = runs[i].end;
      }
      QCOMPARE(at, text.size());
    }
  }

  void preparesText_data() {
    QTest::addColumn<std::u16string>("original");
    QTest::addColumn<std::u32string>("codePoints");
    QTest::addColumn<QList<int>>("utf16Positions");  // one per code point, then the length
    // The length is given because a plain literal would end at the NUL.
    QTest::newRow("nul becomes a space") << std::u16string(u"a\0b", 3) << std::u32string(U"a b") << QList<int>{0, 1, 2, 3};
    // The pair fills UTF-16 units 1 and 2, so y stands at 3 and the text ends at 4.
    QTest::newRow("surrogate pair is one code point")
        << std::u16string(u"x𠀀y") << std::u32string(U"x𠀀y") << QList<int>{0, 1, 3, 4};
    QTest::newRow("lone surrogates become spaces")
        << std::u16string{u'中', char16_t(0xD800), u'文', char16_t(0xDC00)} << std::u32string(U"中 文 ")
        << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("high surrogate at the end") << std::u16string{u'a', char16_t(0xDBFF)} << std::u32string(U"a ")
                                               << QList<int>{0, 1, 2};
    // The control character turns into a space instead of vanishing, so the positions still go up
    // one by one.
    QTest::newRow("line breaks kept, controls dropped")
        << std::u16string(u"a\r\n\x01\tb") << std::u32string(U"a\r\n \tb") << QList<int>{0, 1, 2, 3, 4, 5, 6};

    // Runs longer than kMaxTokenLength: a space goes in, standing at the
    // position of the character after it; everything else keeps its place.
    const std::u16string letters(65, u'a');
    // The 64 letters stand at 0 to 63, the added space at 64, the last letter at 64 as well, and
    // the end is 65. The repeated 64 is what marks the space as put in.
    QList<int> lettersPositions;
    for (int i = 0; i <= 64; ++i) lettersPositions << i;
    lettersPositions << 64 << 65;
    QTest::newRow("a long word in chunks")
        << letters << std::u32string(64, U'a') + U" a" << lettersPositions;
    // 𠀀 + 70 digits: the pair moves the digits' positions on by one, each
    // group of 20 digits ends with a space.
    std::u16string number = u"𠀀" + std::u16string(70, u'7') + u"x";
    // Digit d stands at 2 + d. Spaces go in before digits 20, 40 and 60, at 22, 42 and 62, sharing
    // the position of the digit after them. After 70 digits x stands at 72 and the text ends at
    // 73.
    std::u32string numberCut = U"𠀀";
    QList<int> numberPositions{0};
    for (int d = 0; d < 70; ++d) {
      if (d > 0 && d % 20 == 0) {
        numberCut += U' ';
        numberPositions << 2 + d;
      }
      numberCut += U'7';
      numberPositions << 2 + d;
    }
    numberCut += U'x';
    numberPositions << 72 << 73;
    QTest::newRow("a long number in groups of digits") << number << numberCut << numberPositions;
    // 100 Chinese characters in a row stay uncut, and 64 letters are exactly at the limit, so
    // nothing is put in. The empty list leaves the positions unchecked for this row.
    const std::u16string chinese(100, u'中');
    QTest::newRow("Chinese is not a run of one word")
        << chinese + u" " + std::u16string(64, u'b') << std::u32string(100, U'中') + U" " + std::u32string(64, U'b')
        << QList<int>{};
  }
  void preparesText() {
    QFETCH(std::u16string, original);
    QFETCH(std::u32string, codePoints);
    QFETCH(QList<int>, utf16Positions);
    const PreparedText text(original);
    QCOMPARE(QString::fromStdU32String(text.codePoints()), QString::fromStdU32String(codePoints));
    // The last entry asks for the position one past the final code point, which must be the length
    // of the original in UTF-16 units.
    for (qsizetype i = 0; i < utf16Positions.size(); ++i) {
      QCOMPARE(int(text.utf16Position(std::size_t(i))), utf16Positions[i]);
    }
  }

  // Where a long text is cut for the synthesizer, with pieces of at most 10.
  void cutsAtTheStrongestBoundary_data() {
    QTest::addColumn<std::u32string>("text");
    QTest::addColumn<int>("expectedEnd");
    QTest::newRow("rest fits") << std::u32string(U"今天天气很好。") << 7;
    // The comma would allow a longer piece, ending at 7, but the sentence end at 4 is the stronger
    // boundary.
    QTest::newRow("sentence end before a later comma") << std::u32string(U"一二三。四五，六七八九十一") << 4;
    // The full stop is the sixth character and the closing quote the seventh; cutting at 6 would
    // start the next piece with the quote.
    QTest::newRow("closing quote stays with its sentence") << std::u32string(U"他说：“好。”我们走吧走吧走") << 7;
    QTest::newRow("ellipsis kept whole") << std::u32string(U"等等……然后呢然后呢然后") << 4;
    QTest::newRow("line end") << std::u32string(U"第一行\n第二行第三行第四") << 4;
    // The first ten characters are "It is 3.5 " with the space. The period in 3.5 is no sentence
    // end, and the one after m lies beyond the limit, so the cut falls after the last space.
    QTest::newRow("ascii period only before a space") << std::u32string(U"It is 3.5 m. Then") << 10;
    QTest::newRow("never inside a latin word") << std::u32string(U"中文中文中文Windows") << 6;
    QTest::newRow("a word longer than a piece is cut") << std::u32string(U"aaaaaaaaaaaaaaa") << 10;
  }
  void cutsAtTheStrongestBoundary() {
    QFETCH(std::u32string, text);
    QFETCH(int, expectedEnd);
    QCOMPARE(int(pieceEnd(text, 0, text.size(), 10)), expectedEnd);
  }

  // Whatever the text, the pieces cover it in order, none empty or too long,
  // and a word is split only when the whole stretch offers no other place.
  void piecesCoverTheText() {
    const std::u32string alphabet = U"ab9'’ .,中文。，“”\n…";
    auto alnum = [](char32_t c) { return (c >= U'a' && c <= U'z') || c == U'9'; };
    auto apostrophe = [](char32_t c) { return c == U'\'' || c == 0x2019; };
    // A cut is the index of the first character of the next piece, so both helpers look at the
    // characters on its two sides and need 0 < cut < size.
    auto splitsWord = [&](std::u32string_view t, std::size_t cut) { return alnum(t[cut - 1]) && alnum(t[cut]); };
    // Stricter than the opposite of splitsWord: a place beside an apostrophe counts as neither, so
    // the test does not insist that pieceEnd should have cut there.
    auto clearlyFine = [&](std::u32string_view t, std::size_t cut) {
      return !alnum(t[cut - 1]) && !apostrophe(t[cut - 1]) && !alnum(t[cut]) && !apostrophe(t[cut]);
    };
    std::uint32_t seed = 777;
    for (int round = 0; round < 2000; ++round) {
      const std::u32string text = randomText(alphabet, round % 60, seed);
      const std::size_t maxLength = 1 + round % 12;
      for (std::size_t begin = 0; begin < text.size();) {
        const std::size_t end = pieceEnd(text, begin, text.size(), maxLength);
        QVERIFY(end > begin);
        QVERIFY(end - begin <= maxLength);
        if (end < text.size() && splitsWord(text, end)) {
          // Places in the first quarter of the length do not count as a missed chance, since they
          // would leave a very short piece. With a limit of 12 the search covers 3 to 12
          // characters after begin; with 3 it covers 1 to 3.
          for (std::size_t cut = begin + std::max<std::size_t>(maxLength / 4, 1); cut <= begin + maxLength; ++cut) {
            QVERIFY2(!clearlyFine(text, cut), qPrintable(QString("round %1 split a word at %2").arg(round).arg(end)));
          }
        }
        begin = end;
      }
    }
  }

  // Whatever the text, no run of characters without a space is longer than
  // kMaxTokenLength after preparing, and leaving out the spaces put in
  // gives back the text, every character at its own position.
  void longRunsAreCutAndMapBack() {
    // The first alphabet favours long unbroken runs and has a surrogate pair to shift the
    // positions; the second mixes in real spaces, which must survive the rebuilding.
    const std::u32string alphabets[] = {U"aaaa999999-𠀀", U"a999999 中"};
    std::uint32_t seed = 4242;
    for (int round = 0; round < 300; ++round) {
      const std::u32string original32 = randomText(alphabets[round % 2], 1 + (round * 7) % 400, seed);
      const QString original = QString::fromStdU32String(original32);
      const PreparedText text(original.toStdU16String());
      std::size_t run = 0;
      QString rebuilt;
      for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text.codePoints()[i];
        run = continuesToken(c) ? run + 1 : 0;
        QVERIFY(run <= kMaxTokenLength);
        QCOMPARE(qsizetype(text.utf16Position(i)), rebuilt.size());
        // A space put in has the position of the character after it, so two equal neighbouring
        // positions give it away. A space from the original moves the position on and is kept in
        // rebuilt.
        if (text.utf16Position(i + 1) == text.utf16Position(i)) {
          QCOMPARE(c, U' ');  // put in: it stands where the next character does
        } else {
          rebuilt += QString::fromStdU32String(std::u32string(1, c));
        }
      }
      QCOMPARE(rebuilt, original);
    }
  }

  void utf8WithByteOffsets() {
    // 中 takes three bytes, 𠀀 four and b one, so they start at 0, 3 and 7, and the last offset, 8,
    // is the total length. The text has four code points, so asking for an end of 5 must throw
    // rather than shorten the result.
    const PreparedText text(u"a中𠀀b");
    std::vector<std::uint32_t> offsets;
    QCOMPARE(text.utf8(1, 4, &offsets), std::string("中𠀀b"));
    QCOMPARE(offsets, (std::vector<std::uint32_t>{0, 3, 7, 8}));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, text.utf8(2, 5));
  }
};

QTEST_GUILESS_MAIN(TestEngineText)
#include "tst_engine_text.moc"
