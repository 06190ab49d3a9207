// Subtitles timed by the words heard: the lines a text is cut into, the cues
// timed from a word timeline, the LRC and SRT texts, and the files written
// beside a sound file.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "SubtitleFiles.h"
#include "SubtitleLines.h"
#include "Subtitles.h"

using Vexlora::SubtitleCue;
using Vexlora::SubtitleFiles;
using Vexlora::SubtitleLines;
using Vexlora::Subtitles;
using Vexlora::TextSpan;
using Vexlora::WordTimeline;

// Follows subtitles through their stages: SubtitleLines cuts a text into spans, Subtitles gives
// each span a time from the words heard and formats the cues as LRC or SRT, and SubtitleFiles
// writes the result beside a sound file. Spans and word positions both index the same text, so a
// timeline only fits the text it was made for. Most tests feed one stage by hand; the file test
// runs them all. The helpers build timelines from words and read the written files back.
Q_DECLARE_METATYPE(WordTimeline)
Q_DECLARE_METATYPE(QList<SubtitleCue>)

namespace {

// Gives the lines as they are shown. The spans themselves keep pointing into the raw text, blanks
// and control characters included; display() does the tidying.
QStringList linesOf(const QString& text) {
  QStringList result;
  for (const TextSpan& line : SubtitleLines::of(text)) result << SubtitleLines::display(text, line);
  return result;
}

// A timeline at 1000 samples a second, so samples read as milliseconds:
// each word is given as the text it starts with and where it is heard.
WordTimeline timeline(const QString& text, const QList<QPair<QString, int>>& words, int total) {
  WordTimeline result;
  result.sampleRate = 1000;
  result.totalSamples = total;
  qsizetype from = 0;
  for (const auto& [word, ms] : words) {
    // Searching on from the end of the previous word lets a repeated word match its next
    // occurrence. The words must therefore be given in text order.
    const qsizetype at = text.indexOf(word, from);
    // Catches a word that is misspelt or out of order, which would otherwise enter the timeline at
    // position -1.
    Q_ASSERT(at >= 0);
    result.words.push_back({int(at), int(word.size()), ms});
    from = at + word.size();
  }
  return result;
}

// The marker keeps a file that can't be opened from passing for an empty one in a comparison.
QString readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<unreadable>");
}

}  // namespace

// Being a Q_OBJECT class in a .cpp file, it needs the moc output included at the end of the file.
class TestSubtitles : public QObject {
  Q_OBJECT
 private slots:
  // Widths count 2 for a Chinese character or mark and 1 for a Latin one, and a line holds 40. A
  // sentence over 40 is cut at its clauses; one without clause marks stays whole up to 80, and
  // only beyond that is it cut by width.
  void lines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("sentence marks") << QStringLiteral("第一句。第二句！Third one. Fourth? 第五句")
                                    << QStringList{"第一句。", "第二句！", "Third one.", "Fourth?", "第五句"};
    // A closing quote stays with the sentence it ends, and a run of marks such as ？！ ends one
    // sentence, not two.
    QTest::newRow("quotes close the sentence") << QStringLiteral("他说：“走吧。”然后走了……她呢？！")
                                               << QStringList{"他说：“走吧。”", "然后走了……", "她呢？！"};
    QTest::newRow("line breaks end a line") << QStringLiteral("第一章 风起\r\n风从北方来\r\n\r\n云从南方来。")
                                            << QStringList{"第一章 风起", "风从北方来", "云从南方来。"};
    // Points, commas and colons between digits end nothing. At a width of 36 the sentence fits one
    // line, so its Chinese commas don't cut it either.
    QTest::newRow("numbers are not cut") << QStringLiteral("价格是3.5元，一共10,000人，10:30到。")
                                         << QStringList{"价格是3.5元，一共10,000人，10:30到。"};
    QTest::newRow("lines without words are left out") << QStringLiteral("……\n——\n   \n* * *\n好。")
                                                      << QStringList{"好。"};
    QTest::newRow("blanks inside shown as one space") << QStringLiteral("  Hello   there.  ")
                                                      << QStringList{"Hello there."};
    // 34 characters: the clauses are packed into lines of at most 20.
    QTest::newRow("long sentence cut after commas")
        << QStringLiteral("今天天气很好，我们一起去公园散步，然后去湖边看看风景，最后回家吃饭。")
        << QStringList{"今天天气很好，我们一起去公园散步，", "然后去湖边看看风景，最后回家吃饭。"};
    // Three clauses of 8 characters, 16 wide each: two make 32, a third would make 48.
    QTest::newRow("long sentence cut after semicolons")
        << QStringLiteral("春风温暖而柔和；夏雨猛烈而短暂；秋云高远而淡薄。")
        << QStringList{"春风温暖而柔和；夏雨猛烈而短暂；", "秋云高远而淡薄。"};
    // The first clause is 39 wide, so the second, 21 wide, can't join it.
    QTest::newRow("long English sentence")
        << QStringLiteral("This is a rather long English sentence, which goes on and on, until it is split.")
        << QStringList{"This is a rather long English sentence,", "which goes on and on,", "until it is split."};
    // 34 characters are 68 wide: over one line, but under the 80 from which a text without marks
    // is cut.
    QTest::newRow("long without commas stays whole")
        << QStringLiteral("这是一个没有任何逗号而且非常非常长的句子它一直说下去直到最后才结束。")
        << QStringList{"这是一个没有任何逗号而且非常非常长的句子它一直说下去直到最后才结束。"};
    // Wider than two lines and nothing to cut at: lines of the width, cut
    // between words where there are blanks.
    QTest::newRow("Chinese without any mark") << QString(100, u'字')
                                              << QStringList{QString(20, u'字'), QString(20, u'字'), QString(20, u'字'),
                                                             QString(20, u'字'), QString(20, u'字')};
    // 96 wide in all, so it is cut. The first line ends at 39, as "nine" would take it to 44.
    QTest::newRow("English without any mark")
        << QStringLiteral("one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen")
        << QStringList{"one two three four five six seven eight", "nine ten eleven twelve thirteen", "fourteen fifteen sixteen"};
    // With no blank to cut at, the word itself is cut: 40 + 40 + 10.
    QTest::newRow("one word wider than a line") << QString(90, u'x') << QStringList{QString(40, u'x'), QString(40, u'x'), QString(10, u'x')};
    QTest::newRow("control characters") << QStringLiteral("你好\x1b[31m红色\x01。") << QStringList{"你好[31m红色。"};
  }
  void lines() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(linesOf(text), lines);
    // Spans point into the text, in order, without overlap.
    qsizetype end = 0;
    // Gaps between spans are allowed, since blanks and lines without words belong to none.
    for (const TextSpan& span : SubtitleLines::of(text)) {
      QVERIFY(span.start >= end && span.end() <= text.size() && span.length > 0);
      end = span.end();
    }
  }

  void width() {
    QCOMPARE(SubtitleLines::width(u"abc"), 3);
    QCOMPARE(SubtitleLines::width(u"中文，"), 6);
    QCOMPARE(SubtitleLines::width(QString::fromUtf8("𠀀a")), 3);  // one wide character outside the BMP
  }

  // The text has four lines that can be timed; …… has no words and gives no span. A cue ends where
  // the next one starts, and the last ends with the audio.
  void cues_data() {
    const QString text = QStringLiteral("你好。世界真大！\n……\nHello there. 再见。");
    QTest::addColumn<QString>("text");
    QTest::addColumn<WordTimeline>("timeline");
    QTest::addColumn<QList<SubtitleCue>>("cues");
    // 真大 and there are heard inside a line that has already started, so they add no cue.
    QTest::newRow("each line from its first word to the next line")
        << text << timeline(text, {{"你好", 120}, {"世界", 900}, {"真大", 1300}, {"Hello", 2050}, {"there", 2400}, {"再见", 3100}}, 4000)
        << QList<SubtitleCue>{{120, 900, "你好。"}, {900, 2050, "世界真大！"}, {2050, 3100, "Hello there."}, {3100, 4000, "再见。"}};
    // 世界真大！ has no word in the timeline, so 你好。 stays up until 2000, the start of the next timed
    // line.
    QTest::newRow("a line where no word starts is left out")
        << text << timeline(text, {{"你好", 0}, {"Hello", 2000}, {"再见", 3000}}, 3500)
        << QList<SubtitleCue>{{0, 2000, "你好。"}, {2000, 3000, "Hello there."}, {3000, 3500, "再见。"}};
    // Both lines start at 100, which would leave the first a cue of no length; they share one
    // instead, joined by a space.
    QTest::newRow("a line starting with the one before joins it")
        << text << timeline(text, {{"你好", 100}, {"世界", 100}, {"Hello", 2000}}, 2500)
        << QList<SubtitleCue>{{100, 2000, "你好。 世界真大！"}, {2000, 2500, "Hello there."}};
    // 再见 at 5000 is pulled back to the end of the audio, 3000, and keeps a cue of no length.
    QTest::newRow("nothing past the end of the audio")
        << text << timeline(text, {{"你好", 100}, {"再见", 5000}}, 3000)
        << QList<SubtitleCue>{{100, 3000, "你好。"}, {3000, 3000, "再见。"}};
    QTest::newRow("rendering ended early: later lines have no time")
        << text << timeline(text, {{"你好", 100}, {"世界", 700}}, 1000)
        << QList<SubtitleCue>{{100, 700, "你好。"}, {700, 1000, "世界真大！"}};
    QTest::newRow("nothing heard") << text << WordTimeline{} << QList<SubtitleCue>{};
  }
  void cues() {
    QFETCH(QString, text);
    // This local takes the column's name and hides the timeline() helper, which can't be called by
    // that name in here.
    QFETCH(WordTimeline, timeline);
    QFETCH(QList<SubtitleCue>, cues);
    const std::vector<SubtitleCue> got = Subtitles::cues(text, SubtitleLines::of(text), timeline);
    QCOMPARE(QList<SubtitleCue>(got.begin(), got.end()), cues);
  }

  // Times at another rate are rounded down to the millisecond.
  void samplesToMilliseconds() {
    const QString text = QStringLiteral("一。二。");
    // 22049 samples at 22050 a second are 999.95 ms, which gives 999 and not 1000. 二 stands at
    // index 2, after 一 and its mark.
    WordTimeline line{{{0, 1, 22049}, {2, 1, 44100}}, 22050, 66150};
    const std::vector<SubtitleCue> got = Subtitles::cues(text, SubtitleLines::of(text), line);
    QCOMPARE(got.size(), std::size_t(2));
    QCOMPARE(got[0].startMs, 999);
    QCOMPARE(got[1].startMs, 2000);
    QCOMPARE(got[1].endMs, 3000);
  }

  // LRC has no hours, so its minutes run on: 3723456 ms is 62:03.45 there and 01:02:03,456 in SRT.
  // The last digit is cut off, not rounded: 1239 ms gives .23.
  void times_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("lrc");
    QTest::addColumn<QString>("srt");
    QTest::newRow("zero") << qint64(0) << "[00:00.00]" << "00:00:00,000";
    QTest::newRow("hundredths rounded down") << qint64(1239) << "[00:01.23]" << "00:00:01,239";
    QTest::newRow("a minute") << qint64(61005) << "[01:01.00]" << "00:01:01,005";
    QTest::newRow("an hour") << qint64(3723456) << "[62:03.45]" << "01:02:03,456";
    QTest::newRow("over 99 minutes") << qint64(6000000) << "[100:00.00]" << "01:40:00,000";
  }
  void times() {
    QFETCH(qint64, ms);
    QFETCH(QString, lrc);
    QFETCH(QString, srt);
    QCOMPARE(Subtitles::lrcTime(ms), lrc);
    QCOMPARE(Subtitles::srtTime(ms), srt);
  }

  void formats() {
    // An LRC line lasts until the next time tag, so the end of the last cue, 62500 ms, is written
    // as a tag with no text.
    const std::vector<SubtitleCue> cues{{120, 900, "你好。"}, {900, 62500, "Hello there."}};
    // Square brackets would end the tag early, so those in 小说[精校] become round ones.
    QCOMPARE(Subtitles::lrc(cues, {"第一章 风起", "普通话", "小说[精校]"}),
             QStringLiteral("[ti:第一章 风起]\r\n[ar:普通话]\r\n[al:小说(精校)]\r\n"
                            "[00:00.12]你好。\r\n[00:00.90]Hello there.\r\n[01:02.50]\r\n"));
    QCOMPARE(Subtitles::lrc(cues), QStringLiteral("[00:00.12]你好。\r\n[00:00.90]Hello there.\r\n[01:02.50]\r\n"));
    QCOMPARE(Subtitles::srt(cues), QStringLiteral("1\r\n00:00:00,120 --> 00:00:00,900\r\n你好。\r\n\r\n"
                                                  "2\r\n00:00:00,900 --> 00:01:02,500\r\nHello there.\r\n\r\n"));
    QCOMPARE(Subtitles::srt({}), QString());
    // LRC has no escapes: text that looks like a time or a tag is not read
    // as one, and every line of the file stays one line.
    const std::vector<SubtitleCue> tricky{{0, 1000, "[59:00.00]假的时间"}, {1000, 2000, "[ti:假标题] 行\r\n[00:00.00]"}};
    QCOMPARE(Subtitles::lrc(tricky), QStringLiteral("[00:00.00](59:00.00)假的时间\r\n[00:01.00](ti:假标题) 行 (00:00.00)\r\n"
                                                    "[00:02.00]\r\n"));
    // A blank line ends an SRT entry, so each run of breaks in a cue's text becomes one space.
    QCOMPARE(Subtitles::srt({{0, 1000, "一\r\n\r\n2\r\n00:00:00,000 --> 00:00:09,000"}}),
             QStringLiteral("1\r\n00:00:00,000 --> 00:00:01,000\r\n一 2 00:00:00,000 --> 00:00:09,000\r\n\r\n"));
  }

  void names() {
    QCOMPARE(SubtitleFiles::beside("/书/第一章.mp3", SubtitleFiles::Both), (QStringList{"/书/第一章.lrc", "/书/第一章.srt"}));
    // Only the last suffix is replaced; x.y stays whole.
    QCOMPARE(SubtitleFiles::beside("/a/x.y.wav", SubtitleFiles::Lrc), QStringList{"/a/x.y.lrc"});
    QCOMPARE(SubtitleFiles::beside("/a/noext", SubtitleFiles::Srt), QStringList{"/a/noext.srt"});
    QCOMPARE(SubtitleFiles::beside("/a/x.wav", SubtitleFiles::None), QStringList{});
    for (const auto format : {SubtitleFiles::None, SubtitleFiles::Lrc, SubtitleFiles::Srt, SubtitleFiles::Both})
      QCOMPARE(SubtitleFiles::fromName(SubtitleFiles::name(format)), format);
    // Names are read without regard to case, and an unknown one gives nullopt instead of a default
    // format.
    QCOMPARE(SubtitleFiles::fromName("BOTH"), SubtitleFiles::Both);
    QCOMPARE(SubtitleFiles::fromName("vtt"), std::nullopt);
  }

  // Written aside and renamed over: an existing file is replaced whole, a
  // link keeps pointing at the file it leads to, and what may not be
  // replaced is refused before anything is written.
  void files() {
    QTemporaryDir dir;
    // The sound file is never created: write() takes only the place and base name from its path.
    const QString audio = dir.filePath("书.wav");
    const QString text = QStringLiteral("你好。再见。");
    const WordTimeline heard = timeline(text, {{"你好", 50}, {"再见", 800}}, 1500);
    QFile old(dir.filePath("书.lrc"));  // longer than the new one
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(10000, 'x'));
    old.close();
    // The link leads to a file that doesn't exist yet; writing through it has to create real.srt.
    QVERIFY(QFile::link(dir.filePath("real.srt"), dir.filePath("书.srt")));

    QCOMPARE(SubtitleFiles::write(audio, SubtitleFiles::Both, text, heard),
             (QStringList{dir.filePath("书.lrc"), dir.filePath("书.srt")}));
    QCOMPARE(readFile(dir.filePath("书.lrc")), QStringLiteral("[00:00.05]你好。\r\n[00:00.80]再见。\r\n[00:01.50]\r\n"));
    QVERIFY(QFileInfo(dir.filePath("书.srt")).isSymLink());
    QVERIFY(readFile(dir.filePath("real.srt")).startsWith(QStringLiteral("1\r\n00:00:00,050 --> 00:00:00,800\r\n你好。")));
    // The three are 书.lrc, the link 书.srt and real.srt. Hidden and System are listed too, so that
    // a leftover temporary file would be counted.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 3);  // nothing left aside

    // A folder in the place of one of the two files is enough to refuse, and the message names it.
    QVERIFY(QDir(dir.path()).mkdir("folder.lrc"));
    const QString blocked = dir.filePath("folder.wav");
    QVERIFY(SubtitleFiles::refusal(SubtitleFiles::beside(blocked, SubtitleFiles::Both)).contains("folder.lrc"));
    QVERIFY(SubtitleFiles::refusal(SubtitleFiles::beside(audio, SubtitleFiles::Both)).isEmpty());
    QFile readOnly(dir.filePath("只读.srt"));
    QVERIFY(readOnly.open(QIODevice::WriteOnly));
    readOnly.write("old");
    readOnly.close();
    // On Unix a rename over a file asks for rights to the folder, not to the file, so the rename
    // alone wouldn't stop at a read-only file.
    QVERIFY(readOnly.setPermissions(QFileDevice::ReadOwner));
    try {
      SubtitleFiles::write(dir.filePath("只读.mp3"), SubtitleFiles::Srt, text, heard);
      QFAIL("a read-only subtitle file was replaced");
    } catch (const std::runtime_error& e) {
      QVERIFY2(QString::fromUtf8(e.what()).startsWith(QStringLiteral("无法保存字幕文件")), e.what());
    }
    QCOMPARE(readFile(dir.filePath("只读.srt")), QStringLiteral("old"));
  }
};

namespace Vexlora {
// What QCOMPARE prints for a cue that differs.
char* toString(const SubtitleCue& cue) {
  // QTest::toString allocates the text and QCOMPARE frees it. The cue's text is filled in last, so
  // a %1 inside it isn't taken for a placeholder.
  return QTest::toString(QStringLiteral("{%1, %2, %3}").arg(cue.startMs).arg(cue.endMs).arg(cue.text));
}
}  // namespace Vexlora

// No test needs a window system, so the program runs with a QCoreApplication.
QTEST_GUILESS_MAIN(TestSubtitles)
#include "tst_subtitles.moc"
