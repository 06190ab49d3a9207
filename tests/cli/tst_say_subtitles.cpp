// vexlora-say --subtitles: subtitle files beside the sound file, each line
// starting where its first word is heard in the rendered audio, for one
// file and for chapters, and the arguments and targets it refuses.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "SpeechOnset.h"
#include "WavFile.h"

using namespace TestSupport;

namespace {

struct Run {
  int exitCode = -1;
  QString err;
};

Run say(const QStringList& args, const QString& input) {
  QProcess p;
  p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vexlora-say"), args);
  if (!p.waitForStarted(10000)) return {};
  p.write(input.toUtf8());
  p.closeWriteChannel();
  p.waitForFinished(120000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

// Sentences in both languages, and one long sentence cut after its
// commas. Where the voice changes language there is hardly a pause (the
// lines "Good morning…" and the "我们…" after English); everywhere else the
// pause makes the onset unmistakable. A line that begins with a stop
// consonant (d, z, j…) starts where its silent closure does, 35–70 ms before
// the burst is heard: those stay at the start of the file or of a chapter.
const QString kText = QStringLiteral(
    "今天天气很好。我们一起去公园。\nGood morning, everyone. Nice to meet you. 我们一起唱歌吧！"
    "明天我们要早一点起床，带上面包和牛奶，一起坐第一班公共汽车去看大海。");
const QStringList kLines{"今天天气很好。", "我们一起去公园。", "Good morning, everyone.", "Nice to meet you.",
                         "我们一起唱歌吧！", "明天我们要早一点起床，带上面包和牛奶，", "一起坐第一班公共汽车去看大海。"};

// The SRT file says what the LRC file says, to the millisecond, with the
// ends LRC has not got: each line until the next, the last until the end.
void compareSrtWithLrc(const QString& audio) {
  const std::vector<TimedLine> lrc = readLrc(readText(audio.chopped(4) + QStringLiteral(".lrc")));
  const std::vector<TimedLine> srt = readSrt(readText(audio.chopped(4) + QStringLiteral(".srt")));
  QCOMPARE(srt.size(), lrc.size());
  for (std::size_t i = 0; i < srt.size(); ++i) {
    QCOMPARE(srt[i].text, lrc[i].text);
    QVERIFY(srt[i].startMs - lrc[i].startMs >= 0 && srt[i].startMs - lrc[i].startMs < 10);  // hundredths in LRC
    if (i + 1 < srt.size()) QCOMPARE(srt[i].endMs, srt[i + 1].startMs);
  }
  const WavInfo wav = readWav(audio);
  QVERIFY(srt.back().endMs >= wav.frames * 1000 / wav.sampleRate - 10);
}

}  // namespace

class TestSaySubtitles : public QObject {
  Q_OBJECT

 private slots:
  // At the engine's own rate, and resampled to 44.1 kHz stereo.
  void linesStartWhereTheyAreHeard_data() {
    QTest::addColumn<QString>("format");
    QTest::newRow("22 kHz mono") << "22";
    QTest::newRow("44 kHz stereo") << "35";
  }
  void linesStartWhereTheyAreHeard() {
    QFETCH(QString, format);
    QTemporaryDir folder;
    const QString audio = folder.filePath(QStringLiteral("听.wav"));
    QFile old(folder.filePath(QStringLiteral("听.lrc")));  // replaced like the sound file
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(5000, 'x'));
    old.close();
    const Run run = say({"--format", format, "--output", audio, "--subtitles", "both"}, kText);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    for (const QString extension : {"lrc", "srt"}) {
      int afterPause = 0;
      const QString fault = checkSubtitleFile(audio, extension, kLines, &afterPause);
      QVERIFY2(fault.isEmpty(), qPrintable(fault));
      QCOMPARE(afterPause, 5);
    }
    compareSrtWithLrc(audio);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"听.lrc", "听.srt", "听.wav"}));
  }

  void oneSubtitleFilePerChapter() {
    QTemporaryDir folder;
    const QString book = QStringLiteral("第一章\n今天我们一起去公园。我们一起唱歌吧！\n第二章 海\n大海很大。Good morning, everyone. Nice to meet you.\n");
    const Run run = say({"--chapters", folder.path(), "--type", "wav", "--subtitles", "lrc"}, book);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"001 第一章.lrc", "001 第一章.wav", "002 第二章 海.lrc", "002 第二章 海.wav", "章节.m3u8"}));
    const struct {
      const char* file;
      QStringList lines;
    } chapters[] = {{"001 第一章.wav", {"第一章", "今天我们一起去公园。", "我们一起唱歌吧！"}},
                    {"002 第二章 海.wav", {"第二章 海", "大海很大。", "Good morning, everyone.", "Nice to meet you."}}};
    for (const auto& chapter : chapters) {
      int afterPause = 0;
      const QString fault = checkSubtitleFile(folder.filePath(chapter.file), "lrc", chapter.lines, &afterPause);
      QVERIFY2(fault.isEmpty(), qPrintable(fault));
      QVERIFY(afterPause >= 2);
    }
  }

  // Refused before anything is rendered: nothing new in the folder.
  void refusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("blocker");  // made in the folder first
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown format") << QStringList{"--output", "x.wav", "--subtitles", "vtt"} << "" << 2
                                    << "--subtitles 应是 lrc、srt 或 both";
    QTest::newRow("reading aloud") << QStringList{"--subtitles", "srt"} << "" << 2
                                   << "--subtitles 只能与 --output 或 --chapters 一起使用";
    QTest::newRow("standard output") << QStringList{"--output", "-", "--subtitles", "lrc"} << "" << 1
                                     << "--subtitles 只能与写入普通文件的 --output 或 --chapters 一起使用";
    QTest::newRow("a folder where the subtitles go") << QStringList{"--output", "x.wav", "--subtitles", "both"}
                                                     << "x.srt/" << 1 << "无法保存字幕文件“";
    QTest::newRow("a chapter's subtitles exist") << QStringList{"--chapters", ".", "--subtitles", "lrc"}
                                                 << "001 第一章.lrc" << 1 << "001 第一章.lrc”已存在";
  }
  void refusals() {
    QFETCH(QStringList, args);
    QFETCH(QString, blocker);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    if (blocker.endsWith(u'/')) QVERIFY(QDir(folder.path()).mkdir(blocker.chopped(1)));
    else if (!blocker.isEmpty()) QVERIFY(QFile(folder.filePath(blocker)).open(QIODevice::WriteOnly));
    const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const Run run = say(args, QStringLiteral("第一章\n你好。"));
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message) && run.err.count(u'\n') == 1, qPrintable(run.err));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
  }
};

QTEST_GUILESS_MAIN(TestSaySubtitles)
#include "tst_say_subtitles.moc"
