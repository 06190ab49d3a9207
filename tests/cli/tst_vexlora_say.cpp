// vexlora-say as a user runs it: the real program, engine and files.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sndfile.h>

#include "SpeechLib_TLB.h"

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

SF_INFO wavInfo(const QString& path) {
  SF_INFO info{};
  if (SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info)) sf_close(f);
  return info;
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
    const SF_INFO info = wavInfo(fromStdin);
    QCOMPARE(info.samplerate, 22050);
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
    const SF_INFO stereo = wavInfo(fromFile);
    QCOMPARE(stereo.samplerate, 44100);
    QCOMPARE(stereo.channels, 2);
    QVERIFY(std::abs(double(stereo.frames) / 44100 - double(info.frames) / 22050) < 0.05);
  }

  void badArgumentsFailWithOneLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--loud")};
    QTest::newRow("rate too high") << QStringList{QStringLiteral("--rate"), QStringLiteral("11")};
    QTest::newRow("volume not a number") << QStringList{QStringLiteral("--volume"), QStringLiteral("loud")};
    QTest::newRow("voice out of range") << QStringList{QStringLiteral("--voice"), QStringLiteral("9999")};
    QTest::newRow("format unknown") << QStringList{QStringLiteral("--format"), QStringLiteral("5"), QStringLiteral("--output"), QStringLiteral("x.wav")};
    QTest::newRow("missing text file") << QStringList{QStringLiteral("/nonexistent/text.txt")};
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
