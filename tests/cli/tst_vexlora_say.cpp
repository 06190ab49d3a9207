// vexlora-say as a user runs it: the real program, engine and files.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sndfile.h>

#include "SpeechLib_TLB.h"
#include "WavFile.h"

namespace {

struct Run {
  int exitCode = -1;
  QString out;
  QString err;
};

Run say(const QStringList& args, const QByteArray& input = {}) {
  QProcess p;
  p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vexlora-say"), args);
  if (!p.waitForStarted(10000)) return {};
  p.write(input);
  p.closeWriteChannel();
  p.waitForFinished(60000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}


}  // namespace

class TestVexloraSay : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;

 private slots:
  void listVoicesMatchesTheService() {
    const Run run = say({QStringLiteral("--list-voices")});
    QCOMPARE(run.exitCode, 0);
    TSpVoice voice;
    const ISpeechObjectTokens tokens = voice.GetVoices();
    QStringList expected;
    for (int i = 0; i < tokens.Count(); ++i) expected << QStringLiteral("%1\t%2").arg(i).arg(tokens.Item(i).GetDescription());
    QCOMPARE(run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
  }

  void rendersTextIntoWav() {
    const QString fromStdin = dir_.filePath(QStringLiteral("stdin.wav"));
    Run run = say({QStringLiteral("--output"), fromStdin, QStringLiteral("-")}, QStringLiteral("中国人").toUtf8());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const TestSupport::WavInfo info = TestSupport::readWav(fromStdin);
    QCOMPARE(info.sampleRate, 22050);
    QCOMPARE(info.channels, 1);
    QCOMPARE(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    QVERIFY(info.frames > 22050 / 2);

    // The same text from a UTF-16 file with a byte-order mark, in another format.
    const QString textFile = dir_.filePath(QStringLiteral("text.txt"));
    QFile f(textFile);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("\xff\xfe");
    const QString text = QStringLiteral("中国人");
    f.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    f.close();
    const QString fromFile = dir_.filePath(QStringLiteral("file.wav"));
    run = say({QStringLiteral("--format"), QStringLiteral("35"), QStringLiteral("--output"), fromFile, textFile});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const TestSupport::WavInfo stereo = TestSupport::readWav(fromFile);
    QCOMPARE(stereo.sampleRate, 44100);
    QCOMPARE(stereo.channels, 2);
    QVERIFY(std::abs(double(stereo.frames) / 44100 - double(info.frames) / 22050) < 0.05);
  }

  // The reading the Mandarin voice will speak, as users check it: phrases,
  // tone changes and numbers chosen by the program, the other characters as
  // espeak-ng reads them, Latin words as written.
  void printsTheMandarinReading_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("polyphones") << QStringLiteral("重庆的银行") << QStringLiteral("chong2 qing4 de5 yin2 hang2\n");
    QTest::newRow("year, english, percentage")
        << QStringLiteral("2016年的GDP增长了3.5%")
        << QStringLiteral("er4 ling2 yi1 liu4 nian2 de5 GDP zeng1 zhang3 le5 bai3 fen1 zhi1 san1 dian3 wu3\n");
    QTest::newRow("same character, two readings")
        << QStringLiteral("他长大了，头发很长。") << QStringLiteral("ta1 zhang3 da4 le5 ， tou2 fa5 hen3 chang2 。\n");
    QTest::newRow("tone changes") << QStringLiteral("一样不对") << QStringLiteral("yi2 yang4 bu2 dui4\n");
    QTest::newRow("time, temperature, distance")
        << QStringLiteral("10:30开始，气温-5℃，全程5km。")
        << QStringLiteral("shi2 dian3 san1 shi2 fen1 kai1 shi3 ， qi4 wen1 fu4 wu3 she4 shi4 du4 ， quan2 cheng2 wu3 gong1 li3 。\n");
    QTest::newRow("money and liang") << QStringLiteral("取了10086元，2个") << QStringLiteral("qu3 le5 yi1 wan4 ling2 ba1 shi2 liu4 yuan2 ， liang3 ge5\n");
    QTest::newRow("lines") << QStringLiteral("第3章\r\n\r\n电话13812345678")
                           << QStringLiteral("di4 san1 zhang1\n\ndian4 hua4 yi1 san1 ba1 yi1 er4 san1 si4 wu3 liu4 qi1 ba1\n");
    QTest::newRow("no chinese") << QStringLiteral("Hello, world") << QStringLiteral("Hello, world\n");
  }
  void printsTheMandarinReading() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const Run run = say({QStringLiteral("--pinyin")}, text.toUtf8());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.out, expected);
  }

  // From a file in the system's other encoding, and without a sound server:
  // printing a reading needs neither UTF-8 nor sound.
  void printsTheReadingOfAFile() {
    const QString path = dir_.filePath(QStringLiteral("gb18030.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\xD6\xD8\xC7\xEC"));  // 重庆 in GB18030
    file.close();
    qputenv("PULSE_SERVER", "unix:/nonexistent/native");
    const Run run = say({QStringLiteral("--pinyin"), path});
    qunsetenv("PULSE_SERVER");
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.out, QStringLiteral("chong2 qing4\n"));
  }

  void badArgumentsFailWithOneLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--loud")};
    QTest::newRow("rate too high") << QStringList{QStringLiteral("--rate"), QStringLiteral("11")};
    QTest::newRow("volume not a number") << QStringList{QStringLiteral("--volume"), QStringLiteral("loud")};
    QTest::newRow("voice out of range") << QStringList{QStringLiteral("--voice"), QStringLiteral("9999")};
    QTest::newRow("format unknown") << QStringList{QStringLiteral("--format"), QStringLiteral("5"), QStringLiteral("--output"), QStringLiteral("x.wav")};
    QTest::newRow("missing text file") << QStringList{QStringLiteral("/nonexistent/text.txt")};
    QTest::newRow("reading of a missing file") << QStringList{QStringLiteral("--pinyin"), QStringLiteral("/nonexistent/text.txt")};
    QTest::newRow("reading into a file") << QStringList{QStringLiteral("--pinyin"), QStringLiteral("--output"), QStringLiteral("x.wav")};
    QTest::newRow("two text files") << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")};
  }

  void badArgumentsFailWithOneLine() {
    QFETCH(QStringList, args);
    QDir::setCurrent(dir_.path());
    const Run run = say(args, QByteArray("中国人"));
    QVERIFY(run.exitCode > 0);
    QVERIFY2(run.err.endsWith(QLatin1Char('\n')) && run.err.count(QLatin1Char('\n')) == 1, qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("x.wav"))));
  }

  void failedExportLeavesNoFile() {
    // A folder that does not exist.
    const Run missing = say({QStringLiteral("--output"), dir_.filePath(QStringLiteral("nowhere/out.wav"))}, QByteArray("中国人"));
    QVERIFY(missing.exitCode > 0);
    QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("nowhere/out.wav"))));

    // A failed run over an existing file: the file stays as it was, and
    // nothing else is left in the folder.
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("out.wav"));
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    const Run bad = say({QStringLiteral("--voice"), QStringLiteral("9999"), QStringLiteral("--output"), target}, QByteArray("中国人"));
    QVERIFY(bad.exitCode > 0);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.wav")});
  }
};

QTEST_GUILESS_MAIN(TestVexloraSay)
#include "tst_vexlora_say.moc"
