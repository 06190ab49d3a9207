// Chapter headings found in a novel's text, the chapters they make, and the
// file names and playlist an export by chapter writes.
#include <QTest>

#include "ChapterFiles.h"
#include "ChapterFinder.h"

using Vexlora::Chapter;
using Vexlora::ChapterFiles;
using Vexlora::ChapterFinder;

// Checks the way from a novel's text to an export by chapter: single lines are judged as headings,
// a whole text is cut into chapters, and the titles become file names and playlist entries. The
// cutting tests read chapters back with text.mid(), so start and length are checked as positions
// in the untouched text, CR LF included. A test with a _data slot runs once for each row of it.
// The tests share no state and may run in any order.
class TestChapterFinder : public QObject {
  Q_OBJECT
 private slots:
  void headings_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("heading");
    // Each line is also its row's name, so a failure shows which line was misjudged. The name has
    // to be a plain char pointer; fromUtf8 makes the QString under test from the same bytes.
    const struct { const char* line; bool heading; } cases[] = {
        {"第一章 风起", true},
        {"第一章风起", true},
        {"第一章", true},
        {"  第十二章　归来  ", true},  // indented, ideographic space
        {"第一百零八回 忠义堂", true},
        {"第12章：重逢", true},
        {"第１２章", true},
        {"第 3 节", true},
        {"第三卷 江湖", true},
        {"第二部", true},
        {"第两千章 终", true},
        {"序章", true},
        {"序言", true},
        {"楔子 一场雨", true},
        {"引子", true},
        {"尾声", true},
        {"后记", true},
        {"番外", true},
        {"番外一 小师妹", true},
        {"番外篇：重逢", true},
        {"Chapter 12", true},
        {"CHAPTER XII", true},
        {"Chapter 3: The Storm", true},
        {"chapter 7 The Long Night", true},
        // Not headings.
        {"第三章节课", false},
        {"他读完了第一章，就睡了。", false},
        {"第一章的内容很长，我们读了三遍。", false},
        {"第一次见面", false},
        {"第章", false},
        {"序言很长", false},
        {"尾声来得很快", false},
        {"Chapter 12 was the best part of the book.", false},
        {"Chapters", false},
        {"", false},
    };
    for (const auto& c : cases) QTest::newRow(c.line) << QString::fromUtf8(c.line) << c.heading;
    // 4 + 76 = 80 characters: a line this long counts as text although it opens like a heading.
    QTest::newRow("80 characters") << QStringLiteral("第一章 ") + QString(76, u'x') << false;
    QTest::newRow("10,000 characters after 第一章") << QStringLiteral("第一章 ") + QString(10000, u'长') << false;
  }
  void headings() {
    QFETCH(QString, line);
    QFETCH(bool, heading);
    QCOMPARE(ChapterFinder::isHeading(line), heading);
  }

  // The blank start belongs to no chapter: 开头 begins at 书名, index 4, after CR LF and two spaces.
  // 第二章 inside a spoken sentence cuts nothing, and the two spaces of the real 第二章 heading become
  // one in its title only.
  void chaptersCoverTheTextFromTheFirstCharacter() {
    const QString text = QStringLiteral(
        "\r\n  书名\r\n作者\r\n第一章 风起\r\n风从北方来。\r\n他说：第二章开始了。\r\n第二章  归来\r\n"
        "回来了。\r\n番外一\r\n完。");
    const std::vector<Chapter> chapters = ChapterFinder::find(text);
    QStringList titles;
    for (const Chapter& c : chapters) titles << c.title;
    QCOMPARE(titles, (QStringList{"开头", "第一章 风起", "第二章 归来", "番外一"}));
    QCOMPARE(text.mid(chapters[0].start, chapters[0].length), QStringLiteral("书名\r\n作者\r\n"));
    QCOMPARE(text.mid(chapters[1].start, chapters[1].length),
             QStringLiteral("第一章 风起\r\n风从北方来。\r\n他说：第二章开始了。\r\n"));
    // The last chapter has no heading after it to end it, so it must run to the end of the text.
    QCOMPARE(chapters.back().start + chapters.back().length, text.size());
    QVERIFY(text.mid(chapters.back().start).startsWith(QStringLiteral("番外一")));

    // A text that starts with its first heading has no opening chapter; one
    // without headings has no chapters.
    QCOMPARE(ChapterFinder::find(QStringLiteral("序章\n一\n第一章\n二")).size(), std::size_t(2));
    QVERIFY(ChapterFinder::find(QStringLiteral("没有标题的一段话。\n第二段。")).empty());
  }

  // 开头, made of the huge first line, takes index 0, so from there on index and chapter number
  // agree: chapters[7] is 第7章, and 5000 headings give 5001 chapters.
  void fiveThousandChaptersAndOneHugeLine() {
    QString text = QString(200000, u'长') + u'\n';  // a paragraph with no break, first
    for (int i = 1; i <= 5000; ++i) text += QStringLiteral("第%1章\n正文。\n").arg(i);
    const std::vector<Chapter> chapters = ChapterFinder::find(text);
    QCOMPARE(chapters.size(), std::size_t(5001));
    QCOMPARE(chapters[5000].title, QStringLiteral("第5000章"));
    QCOMPARE(ChapterFiles::fileName(7, 5001, chapters[7].title, "mp3"), QStringLiteral("0007 第7章.mp3"));
  }

  // A number has as many digits as the count, but at least three: 1 of 12 is 001, 7 of 10,000 is
  // 00007. In the 255-byte row the number and its blank take 4 bytes, 第三章 and its blank 10, the 79
  // characters 237 and .mp3 4, exactly 255; one more character would make 258.
  void fileNamesAreCleanedAndNumbered_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << 1 << 12 << "第一章 风起" << "001 第一章 风起.mp3";
    QTest::newRow("slash and control characters")
        << 2 << 12 << QStringLiteral("第二章 A/B\tC\x01") << QStringLiteral("002 第二章 ABC.mp3");
    // File systems count a name's bytes: 255 of UTF-8, 3 for each Chinese character.
    QTest::newRow("long title cut to 255 bytes") << 3 << 12 << QStringLiteral("第三章 ") + QString(300, u'长')
                                                 << QStringLiteral("003 第三章 ") + QString(79, u'长') + ".mp3";
    // Here the character limit applies first: the whole name is only 4 + 100 + 4 = 108 bytes.
    QTest::newRow("long Latin title cut to 100 characters")
        << 3 << 12 << QString(300, u'x') << QStringLiteral("003 ") + QString(100, u'x') + ".mp3";
    // U+202E turns the display direction of what follows, so a name holding it could show a
    // different ending than it has.
    QTest::newRow("invisible format characters") << 5 << 12 << QStringLiteral("第五章\u202Eexe.txt\u200B\u200D\uFEFF")
                                                 << QStringLiteral("005 第五章exe.txt.mp3");
    QTest::newRow("10,000 chapters") << 7 << 10000 << "终章" << "00007 终章.mp3";
    // With an empty title the blank after the number goes too.
    QTest::newRow("nothing usable left") << 4 << 12 << "///" << "004.mp3";
  }
  void fileNamesAreCleanedAndNumbered() {
    QFETCH(int, number);
    QFETCH(int, count);
    QFETCH(QString, title);
    QFETCH(QString, name);
    const QString fileName = ChapterFiles::fileName(number, count, title, "mp3");
    QCOMPARE(fileName, name);
    QVERIFY(fileName.toUtf8().size() <= 255);
    // The export dialog lists the chapters under the numbers of their files.
    QVERIFY(fileName.startsWith(ChapterFiles::number(number, count)));
  }

  void playlistListsTheFilesInOrder() {
    const std::vector<Chapter> chapters{{"第一章 风起", 0, 1}, {"第二章", 1, 1}};
    QCOMPARE(ChapterFiles::playlist(chapters, ChapterFiles::fileNames(chapters, "ogg")),
             QStringLiteral("#EXTM3U\n#EXTINF:-1,第一章 风起\n001 第一章 风起.ogg\n#EXTINF:-1,第二章\n002 第二章.ogg\n")
                 .toUtf8());
    // A title holding line breaks or control characters stays one entry.
    const std::vector<Chapter> odd{{QStringLiteral("第一章\r\n#EXTINF:-1,伪造\x1b[31m"), 0, 1}};
    // The CR LF becomes one space, or the text after it would be read as an entry of its own. The
    // escape character is dropped, while its printable rest, [31m, stays.
    QCOMPARE(ChapterFiles::playlist(odd, {QStringLiteral("001.ogg")}),
             QStringLiteral("#EXTM3U\n#EXTINF:-1,第一章 #EXTINF:-1,伪造[31m\n001.ogg\n").toUtf8());
    QCOMPARE(ChapterFiles::playlistName("我的/小说"), QStringLiteral("我的小说.m3u8"));
    // An empty name would leave only the suffix, so 章节 stands in for it.
    QCOMPARE(ChapterFiles::playlistName(""), QStringLiteral("章节.m3u8"));
  }
};

QTEST_GUILESS_MAIN(TestChapterFinder)
#include "tst_chapter_finder.moc"
