// Compressed exports carry the same speech as the WAV export of the text:
// each type decoded back lasts as long (within 1 %), and every line starts
// where it starts in the WAV (within 30 ms), so subtitles written for one
// fit the other, and no encoder setting chosen for speed cuts, pads or
// shifts the speech.
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "SpeechOnset.h"
#include "WavFile.h"

using namespace TestSupport;

namespace {

QString say(const QStringList& args, const QString& input) {
  QProcess p;
  p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vexlora-say"), args);
  if (!p.waitForStarted(10000)) return QStringLiteral("vexlora-say did not start");
  p.write(input.toUtf8());
  p.closeWriteChannel();
  if (!p.waitForFinished(120000)) return QStringLiteral("vexlora-say did not finish");
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return QString::fromUtf8(p.readAllStandardError());
  return {};
}

// Lines after clear pauses, in both languages, with a number read out.
const QString kText = QStringLiteral(
    "今天天气很好。我们一起去公园。\nGood morning, everyone. 我们一起唱歌吧！\n"
    "明天早上七点半，我们要坐第一班公共汽车去看大海。");

}  // namespace

class TestSayCompressed : public QObject {
  Q_OBJECT

 private slots:
  void speechIsIntactInEveryType_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("format");
    for (const char* extension : {"mp3", "ogg", "opus", "flac"}) {
      QTest::newRow(qPrintable(QStringLiteral("%1 22 kHz mono").arg(extension))) << extension << "22";
      QTest::newRow(qPrintable(QStringLiteral("%1 44 kHz stereo").arg(extension))) << extension << "35";
    }
  }
  void speechIsIntactInEveryType() {
    QFETCH(QString, extension);
    QFETCH(QString, format);
    QTemporaryDir folder;
    const QString wavPath = folder.filePath(QStringLiteral("听.wav"));
    const QString otherPath = folder.filePath(QStringLiteral("听.") + extension);
    QString failure = say({"--format", format, "--output", wavPath, "--subtitles", "lrc"}, kText);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    failure = say({"--format", format, "--output", otherPath}, kText);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    const WavInfo wav = readWav(wavPath);
    const WavInfo other = readWav(otherPath);
    QVERIFY(wav.valid() && other.valid());
    QVERIFY2(std::abs(other.seconds() - wav.seconds()) <= wav.seconds() * 0.01,
             qPrintable(QStringLiteral("%1 s against %2 s").arg(other.seconds()).arg(wav.seconds())));

    const std::vector<TimedLine> lines = readLrc(readText(folder.filePath(QStringLiteral("听.lrc"))));
    QCOMPARE(lines.size(), std::size_t(6));
    for (const TimedLine& line : lines) {
      const Onset expected = onsetNear(wav, line.startMs);
      const Onset found = onsetNear(other, line.startMs);
      QVERIFY(expected.ms >= 0);
      QVERIFY2(found.ms >= 0 && std::abs(found.ms - expected.ms) <= 30,
               qPrintable(QStringLiteral("“%1”: %2 ms, in the WAV %3 ms").arg(line.text).arg(found.ms).arg(expected.ms)));
    }
  }
};

QTEST_GUILESS_MAIN(TestSayCompressed)
#include "tst_say_compressed.moc"
