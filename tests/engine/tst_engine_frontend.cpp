// The stages of the Mandarin front end on their own: segmentation, context
// rules, the simplified view of traditional text, acronyms for the English
// voice, and the user's pronunciation dictionary (parsing, reloading, and
// its entries winning over everything else).
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <sys/stat.h>

#include "ContextRules.h"
#include "LatinSpelling.h"
#include "Lexicon.h"
#include "MandarinReading.h"
#include "PreparedText.h"
#include "SimplifiedView.h"
#include "UserDictionary.h"
#include "WordSegmenter.h"

using namespace Vexlora::Engine;

Q_DECLARE_METATYPE(std::u32string)
Q_DECLARE_METATYPE(std::string)

namespace {

std::string utf8(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) appendUtf8(out, c);
  return out;
}

// "看着|手机"
std::string segmented(std::u32string_view text) {
  std::string out;
  for (const Segment& s : segmentWords(text, 0, text.size(), Lexicon::builtIn())) {
    if (!out.empty()) out += '|';
    out += utf8(text.substr(s.begin, s.end - s.begin));
  }
  return out;
}

// The pinyin of every part, joined by spaces.
std::string reading(std::u32string_view text, const ReadingSources& sources = {}) {
  std::string out;
  for (const ReadingPart& part : readMandarin(text, 0, text.size(), sources)) {
    if (!out.empty()) out += ' ';
    out += part.pinyin.empty() ? utf8(text.substr(part.begin, part.end - part.begin)) : part.pinyin;
  }
  return out;
}

void write(const QString& path, const std::string& content) {
  std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
  out << content;
}

}  // namespace

class TestEngineFrontEnd : public QObject {
  Q_OBJECT
 private slots:
  void segmentsIntoWords_data() {
    QTest::addColumn<std::u32string>("text");
    QTest::addColumn<std::string>("expected");
    QTest::newRow("no phrase across words") << std::u32string(U"他看着手机") << std::string("他|看着|手机");
    QTest::newRow("still before a verb") << std::u32string(U"他还愿意") << std::string("他|还|愿意");
    QTest::newRow("punctuation and latin alone") << std::u32string(U"银行，ok") << std::string("银行|，|o|k");
    QTest::newRow("unknown character alone") << std::u32string(U"㐀银行") << std::string("㐀|银行");
    QTest::newRow("empty") << std::u32string() << std::string();
  }
  void segmentsIntoWords() {
    QFETCH(std::u32string, text);
    QFETCH(std::string, expected);
    QCOMPARE(segmented(text), expected);
  }

  // A small rule table of our own: each kind of condition decides once.
  void contextRulesDecideByNeighbours_data() {
    QTest::addColumn<std::u32string>("text");
    QTest::addColumn<std::string>("expected");
    QTest::newRow("word after") << std::u32string(U"还钱") << std::string("huan2 qian2");
    QTest::newRow("no rule holds") << std::u32string(U"还有") << std::string("hai2 you3");
    QTest::newRow("clause end") << std::u32string(U"我还") << std::string("wo3 huan2");
    QTest::newRow("negated condition") << std::u32string(U"不还") << std::string("bu4 hai2");
    QTest::newRow("inside a word by pattern") << std::u32string(U"睡不着") << std::string("shui4 bu4 zhao2");
    QTest::newRow("word reading") << std::u32string(U"银行") << std::string("yin2 xing2");
    QTest::newRow("shape of the word before") << std::u32string(U"高高兴兴地") << std::string("gao1 gao1 xing4 xing4 de5");
    QTest::newRow("word before of another shape") << std::u32string(U"高兴地") << std::string("gao1 xing4 di4");
    QTest::newRow("character after inside the word") << std::u32string(U"重写") << std::string("chong2 xie3");
    QTest::newRow("other character after") << std::u32string(U"重要") << std::string("zhong4 yao4");
    QTest::newRow("character rule not for a lone character") << std::u32string(U"写重") << std::string("xie3 zhong4");
  }
  void contextRulesDecideByNeighbours() {
    QFETCH(std::u32string, text);
    QFETCH(std::string, expected);
    const ContextRules rules(
        "# test rules\n"
        "还 hai2 p=不\n"
        "还 huan2 n=钱|$\n"
        "着 zhao2 w=*不着\n"
        "@银行 yin2 xing2\n"
        "地 de5 ps=AABB\n"
        "重 chong2 c+=写\n");
    QCOMPARE(rules.size(), std::size_t(6));
    ReadingSources sources;
    sources.rules = &rules;
    QCOMPARE(reading(text, sources), expected);
  }

  void badContextRuleIsRefused_data() {
    QTest::addColumn<std::string>("rule");
    QTest::newRow("no reading") << std::string("还\n");
    QTest::newRow("two characters") << std::string("还有 hai2\n");
    QTest::newRow("unknown condition") << std::string("还 hai2 q=钱\n");
    QTest::newRow("condition without value") << std::string("还 hai2 n=\n");
    QTest::newRow("word reading of the wrong length") << std::string("@银行 yin2\n");
  }
  void badContextRuleIsRefused() {
    QFETCH(std::string, rule);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ContextRules{rule});
  }

  void builtInRulesParse() { QVERIFY(ContextRules::builtIn().size() > 100); }

  // Traditional characters are seen through their simplified forms, one
  // code point for one, and only Han characters change.
  void simplifiedViewKeepsPositions_data() {
    QTest::addColumn<std::u32string>("text");
    QTest::addColumn<std::u32string>("expected");
    QTest::newRow("traditional") << std::u32string(U"重慶的銀行") << std::u32string(U"重庆的银行");
    QTest::newRow("simplified unchanged") << std::u32string(U"重庆的银行") << std::u32string(U"重庆的银行");
    QTest::newRow("latin and digits unchanged") << std::u32string(U"銀行ABC 123「」") << std::u32string(U"银行ABC 123「」");
    QTest::newRow("zhe written 著") << std::u32string(U"睡不著，著名") << std::u32string(U"睡不着，著名");
    QTest::newRow("empty") << std::u32string() << std::u32string();
  }
  void simplifiedViewKeepsPositions() {
    QFETCH(std::u32string, text);
    QFETCH(std::u32string, expected);
    QCOMPARE(simplifiedView(text), expected);
  }

  void acronymsAreSpelled_data() {
    QTest::addColumn<std::u32string>("text");
    QTest::addColumn<std::u32string>("expected");
    QTest::newRow("acronym") << std::u32string(U"WHO") << std::u32string(U"W H O");
    QTest::newRow("among words") << std::u32string(U"the GDP grew") << std::u32string(U"the G D P grew");
    QTest::newRow("word in capitals said as a word") << std::u32string(U"NASA") << std::u32string(U"NASA");
    QTest::newRow("plural stays a word") << std::u32string(U"CEOs") << std::u32string(U"CEOs");
    QTest::newRow("one capital") << std::u32string(U"I am") << std::u32string(U"I am");
    QTest::newRow("too long to spell") << std::u32string(U"ABCDEFG") << std::u32string(U"ABCDEFG");
  }
  void acronymsAreSpelled() {
    QFETCH(std::u32string, text);
    QFETCH(std::u32string, expected);
    const SpokenText spoken = spelledLatin(text, 0, text.size());
    QCOMPARE(spoken.text, expected);
    QCOMPARE(hasAcronym(text, 0, text.size()), expected != text);
    // Every spoken letter leads back to its own letter.
    for (std::size_t i = 0; i < spoken.text.size(); ++i) {
      if (spoken.text[i] != U' ') QCOMPARE(text[spoken.sourceBegin[i]], spoken.text[i]);
    }
  }

  // Every kind of bad line is reported with its number and skipped; the good
  // lines around it still count.
  void parsesTheUserDictionary() {
    const std::string content =
        "\xEF\xBB\xBF# comment\n"                  // 1: byte order mark and comment
        "重庆\tchong2 qing4\n"                     // 2
        "no tab here\n"                            // 3
        "银行\t\n"                                 // 4: empty reading
        "东西\tdong1 xyz4\n"                       // 5: not pinyin
        "长大\tzhang3\n"                           // 6: too few syllables
        "\xFF\xFE\tyi1\n"                          // 7: invalid UTF-8
        "ABC\ta1 b2 c3\n"                          // 8: not Han
        "\tyi1\n"                                  // 9: empty word
        "绿色\tlü4 se\r\n"                         // 10: ü and a neutral tone without digit, CRLF
        "   \n";                                   // 11: blank
    const ParsedDictionary parsed = parseUserDictionary(content);
    QCOMPARE(parsed.lines, std::string("重庆\tchong2 qing4\n绿色\tlv4 se5\n"));
    std::vector<int> lines;
    for (const DictionaryProblem& p : parsed.problems) {
      lines.push_back(p.line);
      QVERIFY(!p.message.empty());
    }
    QCOMPARE(lines, (std::vector<int>{3, 4, 5, 6, 7, 8, 9}));
  }

  // Reports are complete and bounded: a NUL or another control character
  // in a line is shown as '?', not left to end the report where it is
  // printed; a word given twice is reported and keeps its first reading;
  // past kMaxReportedProblems one last problem counts the rest.
  void userDictionaryReportsAreCompleteAndBounded() {
    std::string content = std::string("东西\tdong1 x\0y4\n", 18) + "重庆\tchong2 qing4\n重庆\tzhong4 qing4\n";
    ParsedDictionary parsed = parseUserDictionary(content);
    QCOMPARE(parsed.lines, std::string("重庆\tchong2 qing4\n"));
    QCOMPARE(parsed.problems.size(), std::size_t(2));
    QCOMPARE(QString::fromStdString(parsed.problems[0].message), QStringLiteral("“x?y4”不是拼音音节（例如 zhong4、lv4，声调用 1–5 表示）"));
    QCOMPARE(parsed.problems[1], (DictionaryProblem{3, "“重庆”重复：第 2 行已有这个词，此行不用"}));

    std::string bad;
    for (int i = 0; i < 1000; ++i) bad += "no tab here\n";
    parsed = parseUserDictionary(bad);
    QCOMPARE(parsed.problems.size(), kMaxReportedProblems + 1);
    QCOMPARE(parsed.problems[kMaxReportedProblems - 1].line, int(kMaxReportedProblems));
    QCOMPARE(parsed.problems.back(), (DictionaryProblem{0, "还有 900 行有问题，没有一一列出"}));
  }

  // A FIFO (or a folder) named as the dictionary is refused at once: reading
  // it would wait for a writer that never comes, and every request with it.
  void userDictionaryIsARegularFileOnly() {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.txt"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, dir.path()}) {
      UserDictionary dictionary(path.toStdString());
      QVERIFY(!dictionary.current());
      QCOMPARE(dictionary.problems().size(), std::size_t(1));
      QCOMPARE(dictionary.problems().front(), (DictionaryProblem{0, "读音词典不是普通文件，没有读取"}));
    }
  }

  // The file is read again when it changes; its entries win over the
  // lexicon, the context rules and the numbers' neighbours.
  void userDictionaryIsReloadedAndWins() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pronunciations.txt"));
    UserDictionary dictionary(path.toStdString());
    QVERIFY(!dictionary.current());  // no file yet: nothing, and no complaint
    QVERIFY(dictionary.problems().empty());

    write(path, "重庆\tzhong4 qing4\n");
    ReadingSources sources;
    sources.user = dictionary.current();
    QVERIFY(sources.user);
    QCOMPARE(reading(U"重庆的银行", sources), std::string("zhong4 qing4 de5 yin2 hang2"));

    // A different length, so the change is seen even within the same second.
    write(path, "银行\tyin2 xing2\n行\txing2\n# 重庆 removed\n");
    sources.user = dictionary.current();
    QCOMPARE(reading(U"重庆的银行，一行字", sources), std::string("chong2 qing4 de5 yin2 xing2 ， yi4 xing2 zi4"));

    QFile::remove(path);
    QVERIFY(!dictionary.current());
  }

  void hugeUserDictionaryIsReadUpToItsLimit() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.txt"));
    std::string content = "重庆\tzhong4 qing4\n";
    while (content.size() <= UserDictionary::kMaxBytes) content += "# filler line to make the file too large for reading\n";
    content += "银行\tyin2 xing2\n";
    write(path, content);
    UserDictionary dictionary(path.toStdString());
    const PhraseDictionary* entries = dictionary.current();
    QVERIFY(entries);
    QVERIFY(entries->longestAt(U"重庆", 0));
    QVERIFY(!entries->longestAt(U"银行", 0));
    QCOMPARE(dictionary.problems().size(), std::size_t(1));
    QCOMPARE(dictionary.problems().front().line, 0);
  }

  void exampleFileIsCreatedOnce() {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("sub/pronunciations.txt")).toStdString();
    QVERIFY(UserDictionary::createIfMissing(path));
    // Everything in the example is a comment: no entries, no problems.
    UserDictionary dictionary(path);
    QVERIFY(!dictionary.current());
    QVERIFY(dictionary.problems().empty());
    write(QString::fromStdString(path), "重庆\tzhong4 qing4\n");
    QVERIFY(UserDictionary::createIfMissing(path));  // the user's file is left alone
    QVERIFY(dictionary.current());
  }
};

QTEST_GUILESS_MAIN(TestEngineFrontEnd)
#include "tst_engine_frontend.moc"
