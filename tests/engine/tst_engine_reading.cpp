// How the Mandarin voice reads Chinese text before espeak-ng sees it: phrases
// with their own readings, the tone changes of 一 and 不, numbers as pinyin,
// and the way back from what is spoken to the characters it stands for.
#include <QRegularExpression>
#include <QTest>

#include <map>

#include "Lexicon.h"
#include "DocumentNames.h"
#include "MandarinReading.h"
#include "WordSegmenter.h"
#include "PhraseDictionary.h"
#include "PinyinText.h"
#include "PreparedText.h"
#include "RandomText.h"
#include "SpokenText.h"

using namespace Vexlora::Engine;

// The data tables below have std::u32string and std::string columns, and QTest::addColumn needs a
// Qt metatype for a column's type.
Q_DECLARE_METATYPE(std::u32string)
Q_DECLARE_METATYPE(std::string)

namespace {

// Stands in for espeak-ng's reading of single characters: the readings it
// gives these characters on its own (的 de5, 行 xing2, 个 ge5...).
class KnownReadings : public CharacterReadings {
 public:
  // Gives the plain reading with no tone change applied (一 is yi1, 不 is bu4 here), so a yi2, yi4
  // or bu2 in an expected result must come from the reader itself.
  std::string syllableOf(char32_t c) override {
    static const std::map<char32_t, std::string> known{
        {U'的', "de5"}, {U'行', "xing2"}, {U'重', "zhong4"}, {U'一', "yi1"}, {U'不', "bu4"}, {U'样', "yang4"},
        {U'般', "ban1"}, {U'个', "ge5"}, {U'是', "shi4"}, {U'好', "hao3"}, {U'看', "kan4"}, {U'十', "shi2"},
        {U'九', "jiu3"}, {U'八', "ba1"}, {U'四', "si4"}, {U'月', "yue4"}, {U'你', "ni3"}, {U'世', "shi4"},
        {U'界', "jie4"}, {U'去', "qu4"}, {U'来', "lai2"}, {U'存', "cun2"}, {U'了', "le5"}, {U'元', "yuan2"},
        {U'天', "tian1"}, {U'第', "di4"}, {U'号', "hao4"}};
    asked.push_back(c);
    const auto found = known.find(c);
    // A character outside the table gets an empty string, which means no reading. The row "unknown
    // characters as written" depends on this: 㐀 and ㄅ have no entry and come out as themselves.
    return found == known.end() ? std::string() : found->second;
  }
  std::u32string asked;
};

// Keeps the address of readings, so the object passed in must outlive the returned sources. The
// other sources stay at their defaults; a test that needs document names sets that pointer
// afterwards.
ReadingSources sourcesWith(CharacterReadings& readings) {
  ReadingSources sources;
  sources.fallback = &readings;
  return sources;
}

// Takes text straight to the finished pinyin string, with new readings for the call, so rows of a
// table share no state.
std::string pinyinOf(std::u32string_view text) {
  KnownReadings readings;
  return pinyinText(text, sourcesWith(readings));
}

}  // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without that ending, which then runs once for each row, so the two names
// must change together.
class TestEngineReading : public QObject {
  Q_OBJECT
 private slots:
  // In the expected strings, syllables are parted by one space, a tone is the digit at the end of
  // its syllable (5 is the light tone), and a final newline is added to text that has none.
  void readsPolyphonesAndToneChanges_data() {
    QTest::addColumn<std::u32string>("text");
    QTest::addColumn<std::string>("expected");
    // Phrases take the reading their characters have together.
    QTest::newRow("city and bank") << std::u32string(U"重庆的银行") << std::string("chong2 qing4 de5 yin2 hang2\n");
    // The fallback alone would give 行 as xing2 and 元 as yuan2, so hang2 and yuan5 show that the
    // phrase was used.
    QTest::newRow("longest phrase wins") << std::u32string(U"行行出状元") << std::string("hang2 hang2 chu1 zhuang4 yuan5\n");
    // One character gets two readings here: 行 is hang2 after 一 and xing2 after 不.
    QTest::newRow("phrase gives its own tone changes") << std::u32string(U"一行不行") << std::string("yi4 hang2 bu4 xing2\n");
    QTest::newRow("character outside phrases keeps its reading") << std::u32string(U"行") << std::string("xing2\n");
    // 一 and 不 outside phrases change by the syllable after them.
    QTest::newRow("yi before fourth tone") << std::u32string(U"一样") << std::string("yi2 yang4\n");
    QTest::newRow("yi before first tone") << std::u32string(U"一般") << std::string("yi4 ban1\n");
    // The fallback reads 个 as ge5, a light tone, yet 一 changes as it does before a fourth tone. A
    // rule that looks only at the tone digit of the next syllable would miss this.
    QTest::newRow("yi before ge") << std::u32string(U"一个") << std::string("yi2 ge5\n");
    // The change must look at the syllable finally chosen for the next character. 重 is chong2 in
    // 重庆, which gives yi4; its fallback reading zhong4 would wrongly give yi2.
    QTest::newRow("yi before a phrase") << std::u32string(U"一重庆") << std::string("yi4 chong2 qing4\n");
    QTest::newRow("bu before fourth tone") << std::u32string(U"不是") << std::string("bu2 shi4\n");
    QTest::newRow("bu before third tone") << std::u32string(U"不好") << std::string("bu4 hao3\n");
    // Between two copies of a verb, 一 and 不 turn light. This comes before the rule for a following
    // fourth tone, which would give yi2 before kan4 and bu2 before shi4.
    QTest::newRow("repeated verb") << std::u32string(U"看一看，是不是") << std::string("kan4 yi5 kan4 ， shi4 bu5 shi4\n");
    // The full stop keeps 一 from seeing the syllable after it, so it stays yi1, as it does at the
    // end of the text.
    QTest::newRow("yi alone and at the end") << std::u32string(U"一。十一") << std::string("yi1 。 shi2 yi1\n");
    // Inside a row of numerals 一 keeps its first tone; the ordinary rule would make it yi4 before
    // jiu3.
    QTest::newRow("yi in a numeral") << std::u32string(U"一九八四") << std::string("yi1 jiu3 ba1 si4\n");
    // After 第 the tone also stays: 天 is tian1, and without the ordinal 一 would become yi4.
    QTest::newRow("yi as an ordinal") << std::u32string(U"第一天") << std::string("di4 yi1 tian1\n");
    // 号 is hao4, so the fourth-tone rule alone would give yi2 here.
    QTest::newRow("yi before a date") << std::u32string(U"一号") << std::string("yi1 hao4\n");
    // Light syllables: the dictionary's light words, with the senses and
    // words that keep their full tones beside them.
    QTest::newRow("light second syllable") << std::u32string(U"朋友的先生") << std::string("peng2 you5 de5 xian1 sheng5\n");
    QTest::newRow("thing, not east and west") << std::u32string(U"买东西") << std::string("mai3 dong1 xi5\n");
    QTest::newRow("suffixes after nouns") << std::u32string(U"孩子们的石头") << std::string("hai2 zi5 men5 de5 shi2 tou5\n");
    // The counterpart of the row above: 子 and 头 are light as suffixes in 孩子 and 石头 but keep zi3
    // and tou2 where they carry meaning.
    QTest::newRow("zi and tou that are words") << std::u32string(U"孔子带头") << std::string("kong3 zi3 dai4 tou2\n");
    QTest::newRow("full where the full sense is usual") << std::u32string(U"这不是土地") << std::string("zhe4 bu2 shi4 tu3 di4\n");
    QTest::newRow("complement full on its own") << std::u32string(U"起来吧") << std::string("qi3 lai2 ba5\n");
    QTest::newRow("particles") << std::u32string(U"好啦，去呗，走咯") << std::string("hao3 la5 ， qu4 bei5 ， zou3 lo5\n");
    // The same 哦 is o4 when it stands alone before the comma and o5 when it follows 来.
    QTest::newRow("o as exclamation and as particle") << std::u32string(U"哦，来哦") << std::string("o4 ， lai2 o5\n");
    // Text without Chinese and lines.
    QTest::newRow("latin passes unchanged") << std::u32string(U"Hello, World!") << std::string("Hello, World!\n");
    // A mark next to a syllable is set off by a space, but text passed as written stays joined:
    // the comma after World gets no space before it, while the one in the row "repeated verb"
    // does.
    QTest::newRow("latin between chinese") << std::u32string(U"你好 World，世界") << std::string("ni3 hao3 World， shi4 jie4\n");
    // Line breaks are kept one for one, and a text that already ends in a newline gets no second
    // one.
    QTest::newRow("lines kept") << std::u32string(U"你好\n\n世界\n") << std::string("ni3 hao3\n\nshi4 jie4\n");
    QTest::newRow("unknown characters as written") << std::u32string(U"㐀ㄅ") << std::string("㐀ㄅ\n");
    // Empty input gives an empty result, without the final newline that the other rows have.
    QTest::newRow("empty") << std::u32string() << std::string();
  }
  void readsPolyphonesAndToneChanges() {
    QFETCH(std::u32string, text);
    QFETCH(std::string, expected);
    QCOMPARE(pinyinOf(text), expected);
  }

  // A family name read its own way once the document has established it
  // (姓解, 解先生, a full name after 叫), and only where it is a name.
  void readsNamesTheDocumentEstablished_data() {
    // An empty document means no names were learned, so those rows show what the reader does from
    // the text alone.
    QTest::addColumn<std::u32string>("document");
    QTest::addColumn<std::u32string>("text");
    QTest::addColumn<std::string>("expected");
    // Establishes 解 through 姓 and the full name 解长乐 through 叫, and offers 区 as a family name
    // before the title 老板.
    const std::u32string story = U"新同事姓解，全名叫解长乐。楼下的区老板。";
    QTest::newRow("full name") << story << std::u32string(U"解长乐来了") << std::string("xie4 chang2 le4 lai2 le5\n");
    // 了解 is a word, as the row "word that holds the name" shows, and would take 解 away from the
    // name. The known full name 解长乐 has to win, which leaves 了 as the particle le5.
    QTest::newRow("full name after a word it could join")
        << story << std::u32string(U"拨通了解长乐") << std::string("bo1 tong1 le5 xie4 chang2 le4\n");
    QTest::newRow("after xiao") << story << std::u32string(U"小解说") << std::string("xiao3 xie4 shuo1\n");
    QTest::newRow("family house") << story << std::u32string(U"解家") << std::string("xie4 jia1\n");
    QTest::newRow("word that holds the name") << story << std::u32string(U"了解问题") << std::string("liao3 jie3 wen4 ti2\n");
    // 区 stands before a title in the document, yet 小区 is a common word and keeps qu1, unlike 小解
    // two rows earlier.
    QTest::newRow("common word with xiao") << story << std::u32string(U"小区") << std::string("xiao3 qu1\n");
    QTest::newRow("before a title without the document")
        << std::u32string() << std::u32string(U"单老师") << std::string("shan4 lao3 shi1\n");
    // 老师 follows 查 here, but 查 already belongs to the word 检查, so the title must not turn it into
    // a name.
    QTest::newRow("title after a word") << std::u32string() << std::u32string(U"检查老师") << std::string("jian3 cha2 lao3 shi1\n");
    QTest::newRow("not established") << std::u32string() << std::u32string(U"小解") << std::string("xiao3 jie3\n");
    QTest::newRow("person's name of the lexicon")
        << std::u32string(U"他姓单。") << std::u32string(U"单雄信") << std::string("shan4 xiong2 xin4\n");
  }
  // Names are learned from the whole document before the text is read. The sources hold only a
  // pointer to them, so the names have to stay alive through both comparisons.
  void readsNamesTheDocumentEstablished() {
    QFETCH(std::u32string, document);
    QFETCH(std::u32string, text);
    QFETCH(std::string, expected);
    DocumentNames names;
    names.learn(document, 0, document.size(), Lexicon::builtIn());
    KnownReadings readings;
    ReadingSources sources = sourcesWith(readings);
    sources.names = &names;
    QCOMPARE(pinyinText(text, sources), expected);
    // Written out and read back (as a request carries them), the names read the same.
    const DocumentNames carried = DocumentNames::read(names.write());
    // Points the same sources at the copy that was read back, so the second comparison no longer
    // draws on the names learned directly.
    sources.names = &carried;
    QCOMPARE(pinyinText(text, sources), expected);
  }

  // What espeak-ng is handed: pinyin where the reading was chosen, the
  // characters themselves elsewhere; each spoken word leads back to the
  // characters it reads.
  void spokenTextLeadsBackToTheCharacters() {
    // Each syllable is spoken with a space on both sides, hence the double spaces in the expected
    // text. sourceBegin and sourceEnd run parallel to it, one entry per spoken code point.
    const std::u32string text = U"我们重庆的银行";
    KnownReadings readings;
    const auto parts = readMandarin(text, 0, text.size(), sourcesWith(readings));
    const SpokenText spoken = spokenText(text, parts);
    QCOMPARE(spoken.text, std::u32string(U" wo3  men5  chong2  qing4  de5  yin2  hang2 "));
    QCOMPARE(spoken.text.size(), spoken.sourceBegin.size());
    QCOMPARE(spoken.text.size(), spoken.sourceEnd.size());
    // Looks up the first place the word occurs in the spoken text, so it suits only words that are
    // present and occur once.
    auto sourceOf = [&](std::u32string_view word) {
      const std::size_t at = spoken.text.find(word);
      return spoken.source(at, word.size());
    };
    using Range = std::pair<std::size_t, std::size_t>;
    QCOMPARE(sourceOf(U"men5"), Range(1, 2));
    QCOMPARE(sourceOf(U"chong2"), Range(2, 3));
    QCOMPARE(sourceOf(U"qing4"), Range(3, 4));
    QCOMPARE(sourceOf(U"de5"), Range(4, 5));
    QCOMPARE(sourceOf(U"hang2"), Range(6, 7));
    // A word running over several parts covers all of them.
    QCOMPARE(spoken.source(0, spoken.text.size()), Range(0, 7));
  }

  // The digits of 10086 stand at 2 to 7 and are read as one part. A single syllable of the number,
  // such as yi2 or liu4, therefore leads back to all five digits, while yuan2 leads to 元 alone at
  // 7 to 8.
  void numberLeadsBackToItsDigits() {
    const std::u32string text = U"存了10086元";
    KnownReadings readings;
    const auto parts = readMandarin(text, 0, text.size(), sourcesWith(readings));
    const SpokenText spoken = spokenText(text, parts);
    const std::size_t at = spoken.text.find(U"yi2 wan4 ling2 ba1 shi2 liu4");
    QVERIFY(at != std::u32string::npos);
    QCOMPARE(spoken.source(at, 3), (std::pair<std::size_t, std::size_t>(2, 7)));
    QCOMPARE(spoken.source(spoken.text.find(U"liu4"), 4), (std::pair<std::size_t, std::size_t>(2, 7)));
    QCOMPARE(spoken.source(spoken.text.find(U"yuan2"), 5), (std::pair<std::size_t, std::size_t>(7, 8)));
  }

  // Only a stretch of the text is read; positions stay those of the whole text.
  void readsAStretchInPlace() {
    // The stretch is half-open and counted in code points: 银 is 3 to 4 and 行 is 4 to 5. A begin
    // past the end gives no parts, and an end past the text is cut back to its length, so 6 to 99
    // becomes 6 to 8, with empty pinyin marking text read as written.
    const std::u32string text = U"abc银行xyz";
    KnownReadings readings;
    const auto parts = readMandarin(text, 3, 5, sourcesWith(readings));
    QCOMPARE(parts, (std::vector<ReadingPart>{{3, 4, "yin2"}, {4, 5, "hang2"}}));
    QVERIFY(readMandarin(text, 5, 3, sourcesWith(readings)).empty());
    QCOMPARE(readMandarin(text, 6, 99, sourcesWith(readings)),
             (std::vector<ReadingPart>{{6, 8, ""}}));
  }

  // Whatever the text: parts cover it in order, text read as written reaches
  // espeak-ng unchanged, chosen readings are well-formed pinyin, and every
  // spoken code point leads back inside its part.
  void partsCoverAnyText() {
    const std::u32string alphabet = U"一不重庆银行的个是看好行0123456789.,%-:/年月日第¥km°C ，。\n𠀀ab";
    // Lowercase a to z and a tone from 1 to 5, syllables parted by exactly one space.
    const QRegularExpression pinyin("^[a-z]+[1-5]( [a-z]+[1-5])*$");
    std::uint32_t seed = 4242;
    for (int round = 0; round < 3000; ++round) {
      const std::u32string text = randomText(alphabet, 1 + round % 40, seed);
      KnownReadings readings;
      const auto parts = readMandarin(text, 0, text.size(), sourcesWith(readings));
      // Each part must begin where the one before ended and hold at least one code point. Together
      // with the final check against the text size, this rules out gaps, overlaps and empty parts.
      std::size_t at = 0;
      for (const ReadingPart& part : parts) {
        QCOMPARE(part.begin, at);
        QVERIFY(part.end > part.begin);
        if (!part.pinyin.empty()) {
          QVERIFY2(pinyin.match(QString::fromStdString(part.pinyin)).hasMatch(), part.pinyin.c_str());
        }
        at = part.end;
      }
      QCOMPARE(at, text.size());
      const SpokenText spoken = spokenText(text, parts);
      for (std::size_t i = 0; i < spoken.text.size(); ++i) {
        const auto [from, to] = spoken.source(i, 1);
        QVERIFY(from < to && to <= text.size());
      }
      std::u32string asWritten;
      for (const ReadingPart& part : parts) {
        if (part.pinyin.empty()) asWritten += text.substr(part.begin, part.end - part.begin);
      }
      std::u32string spokenAsWritten;
      for (std::size_t i = 0; i < spoken.text.size(); ++i) {
        // A spoken code point counts as pinyin when its source range is exactly that of a part
        // with pinyin. The spaces around syllables must carry that range too, or they would be
        // left among the text as written and fail the comparison below.
        const bool fromPinyin = std::any_of(parts.begin(), parts.end(), [&](const ReadingPart& p) {
          return !p.pinyin.empty() && p.begin == spoken.sourceBegin[i] && p.end == spoken.sourceEnd[i];
        });
        if (!fromPinyin) spokenAsWritten.push_back(spoken.text[i]);
      }
      QCOMPARE(spokenAsWritten, asWritten);
    }
  }

  void dictionaryFindsTheLongestPhrase() {
    // Three lines are accepted: ab, abc and bc. The line without a tab and the empty one are
    // passed over without disturbing those after them.
    const std::string lines = "ab\tx1 y2\nabc\tx1 y2 z3\nbad\tx1\nnotab\n\nbc\tq1 r2";
    const PhraseDictionary dictionary(lines);
    QCOMPARE(dictionary.size(), std::size_t(3));  // "bad" has one syllable for three characters
    const auto match = dictionary.longestAt(U"zabcd", 1);
    QVERIFY(match);
    QCOMPARE(match->length, std::size_t(3));
    QCOMPARE(std::string(match->syllables), std::string("x1 y2 z3"));
    // Here abc would run past the end of the text, so the shorter ab is found. A lone "a" matches
    // nothing, and a position beyond the text gives no match.
    QCOMPARE(dictionary.longestAt(U"zab", 1)->length, std::size_t(2));
    QVERIFY(!dictionary.longestAt(U"bad", 0));
    QVERIFY(!dictionary.longestAt(U"a", 0));
    QVERIFY(!dictionary.longestAt(U"ab", 5));
    QCOMPARE(std::string(dictionary.longestAt(U"bc", 0)->syllables), std::string("q1 r2"));  // no final newline
    QVERIFY(Lexicon::builtIn().find("银行"));
  }

  void decodesUtf8_data() {
    // Bytes that form no valid sequence become one U+FFFD each, not one for the whole sequence: ED
    // A0 80, which would be the surrogate D800, gives three, and F4 90 80 80, which would be
    // 110000, gives four. Valid bytes next to them are kept, like the z after a stray continuation
    // byte.
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<std::u32string>("expected");
    QTest::newRow("ascii and chinese") << std::string("a中") << std::u32string(U"a中");
    QTest::newRow("astral") << std::string("\xF0\xA0\x80\x80") << std::u32string(U"𠀀");
    QTest::newRow("cut at the end") << std::string("a\xE4\xB8") << std::u32string(U"a\uFFFD\uFFFD");
    QTest::newRow("stray continuation") << std::string("\x80z") << std::u32string(U"\uFFFDz");
    QTest::newRow("overlong") << std::string("\xC0\xAF") << std::u32string(U"\uFFFD\uFFFD");
    QTest::newRow("surrogate") << std::string("\xED\xA0\x80") << std::u32string(U"\uFFFD\uFFFD\uFFFD");
    QTest::newRow("past U+10FFFF") << std::string("\xF4\x90\x80\x80") << std::u32string(U"\uFFFD\uFFFD\uFFFD\uFFFD");
    QTest::newRow("invalid lead") << std::string("\xFF\xF5") << std::u32string(U"\uFFFD\uFFFD");
  }
  void decodesUtf8() {
    QFETCH(std::string, bytes);
    QFETCH(std::u32string, expected);
    QCOMPARE(decodeUtf8(bytes), expected);
  }
};

// Supplies a main with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestEngineReading)
#include "tst_engine_reading.moc"
