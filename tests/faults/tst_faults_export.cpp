// WAV export when things go wrong underneath it: a disk that fills up while
// an existing file of the same name waits to be replaced, and an engine that
// stops answering halfway. The error must surface, the old file must stay as
// it was, nothing half-written may be left, and the next export must work.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sndfile.h>
#include <sys/mount.h>
#include <vector>

#include "ProcessTable.h"
#include "SpeechLib_TLB.h"
#include "VoiceWaits.h"
#include "WavFile.h"

namespace {

const QString kShortText = QStringLiteral("中国人");
const QString kSentence = QStringLiteral("今天天气很好，我们一起去公园散步。");
// Far more audio than the small disk holds (in the 44.1 kHz stereo format).
const QString kLongText = kSentence.repeated(10);
constexpr int kStereo44k = 35;
constexpr int kMono16k8bit = 16;

// A 64 KB tmpfs mounted over a temporary folder for as long as it lives.
class SmallDisk {
 public:
  SmallDisk() {
    mounted_ = dir_.isValid() &&
               ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, "size=64k,mode=0700") == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool isMounted() const { return mounted_; }
  QString filePath(const QString& name) const { return dir_.filePath(name); }
  QStringList entries() const { return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

  // Writes name until the disk refuses more.
  void fill(const QString& name) {
    QFile filler(filePath(name));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
    const QByteArray block(1024, 'f');
    while (filler.write(block) == block.size()) {}
  }

 private:
  QTemporaryDir dir_;
  bool mounted_ = false;
};

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}


// The export as the window runs it: Open, output to the stream, Speak,
// waits until it is done, Close; on an error the stream is discarded. Returns the
// error's message, empty when the export succeeded.
QString exportText(TSpVoice& voice, TSpFileStream& stream, const QString& target, const QString& text, int format) {
  QString error;
  try {
    stream.Format().setType(format);
    stream.Open(target, SSFMCreateForWrite, false);
    voice.setAllowAudioOutputFormatChangesOnNextSet(false);
    voice.setAudioOutputStream(&stream);
    voice.Speak(text, SVSFlagsAsync);
    if (!TestSupport::waitUntilDone(voice, 60000)) return QStringLiteral("(the export did not finish in 60 s)");
    stream.Close();
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  if (stream.isOpen()) stream.Discard();
  return error;
}

}  // namespace

class TestFaultsExport : public QObject {
  Q_OBJECT

 private slots:
  void fullDiskKeepsExistingFile_data() {
    QTest::addColumn<bool>("throughSay");
    QTest::addColumn<bool>("noRoomAtAll");
    QTest::addColumn<QString>("extension");
    QTest::newRow("voice, disk fills up") << false << false << QStringLiteral("wav");
    QTest::newRow("voice, disk already full") << false << true << QStringLiteral("wav");
    QTest::newRow("vexlora-say, disk fills up") << true << false << QStringLiteral("wav");
    QTest::newRow("vexlora-say, disk already full") << true << true << QStringLiteral("wav");
    // The encoders of the compressed types carry on after a refused write:
    // their files must fail the same way.
    for (const char* extension : {"mp3", "ogg", "opus", "flac"}) {
      QTest::addRow("voice, disk fills up, %s", extension) << false << false << QString::fromLatin1(extension);
      QTest::addRow("vexlora-say, disk fills up, %s", extension) << true << false << QString::fromLatin1(extension);
    }
  }

  void fullDiskKeepsExistingFile() {
    QFETCH(bool, throughSay);
    QFETCH(bool, noRoomAtAll);
    QFETCH(QString, extension);
    SmallDisk disk;
    if (!disk.isMounted()) QSKIP("cannot mount a small tmpfs here (needs root)");
    const QString target = disk.filePath(QStringLiteral("朗读.") + extension);
    QByteArray old(8000, '\0');
    for (qsizetype i = 0; i < old.size(); ++i) old[i] = static_cast<char>(i * 7 + 3);
    QFile oldFile(target);
    QVERIFY(oldFile.open(QIODevice::WriteOnly));
    QCOMPARE(oldFile.write(old), old.size());
    oldFile.close();
    if (noRoomAtAll) disk.fill(QStringLiteral("filler"));
    const QStringList before = disk.entries();

    if (throughSay) {
      QProcess say;
      say.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vexlora-say"),
                {QStringLiteral("--format"), QString::number(kStereo44k), QStringLiteral("--output"), target});
      QVERIFY(say.waitForStarted(10000));
      say.write(kLongText.toUtf8());
      say.closeWriteChannel();
      QVERIFY(say.waitForFinished(60000));
      const QString err = QString::fromUtf8(say.readAllStandardError());
      QCOMPARE(say.exitStatus(), QProcess::NormalExit);
      QVERIFY(say.exitCode() != 0);
      QVERIFY2(err.endsWith(QLatin1Char('\n')) && err.count(QLatin1Char('\n')) == 1, qPrintable(err));
      QVERIFY2(err.contains(target), qPrintable(err));
    } else {
      TSpVoice voice;
      TSpFileStream stream;
      const QString error = exportText(voice, stream, target, kLongText, kStereo44k);
      QVERIFY2(error.contains(target), qPrintable(error));
      // The same voice and stream export to a disk with room afterwards.
      QTemporaryDir roomy;
      const QString next = roomy.filePath(QStringLiteral("next.wav"));
      QCOMPARE(exportText(voice, stream, next, kShortText, kStereo44k), QString());
      QVERIFY(TestSupport::readWav(next).frames > 0);
    }
    QCOMPARE(readAll(target), old);
    QCOMPARE(disk.entries(), before);  // no temporary file left
  }

  // A book whose folder fills up in its second chapter: the export fails
  // naming that chapter's file, the first chapter stays whole (it decodes to
  // the end), and nothing of the second or later ones, nor a playlist, is
  // left behind.
  void fullDiskStopsABookAfterItsFinishedChapters() {
    SmallDisk disk;
    if (!disk.isMounted()) QSKIP("cannot mount a small tmpfs here (needs root)");
    QProcess say;
    say.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vexlora-say"),
              {QStringLiteral("--format"), QString::number(kMono16k8bit), QStringLiteral("--type"), QStringLiteral("mp3"),
               QStringLiteral("--chapters"), disk.filePath(QString())});
    QVERIFY(say.waitForStarted(10000));
    say.write((QStringLiteral("第一章 开始\n") + kShortText + QStringLiteral("\n第二章 中间\n") + kLongText +
               QStringLiteral("\n第三章 结尾\n") + kShortText + u'\n')
                  .toUtf8());
    say.closeWriteChannel();
    QVERIFY(say.waitForFinished(60000));
    const QString err = QString::fromUtf8(say.readAllStandardError());
    QCOMPARE(say.exitStatus(), QProcess::NormalExit);
    QVERIFY(say.exitCode() != 0);
    QVERIFY2(err.contains(QStringLiteral("002 第二章 中间.mp3")) && err.contains(QStringLiteral("磁盘已满")), qPrintable(err));
    QCOMPARE(disk.entries(), QStringList{QStringLiteral("001 第一章 开始.mp3")});
    SF_INFO info{};
    SNDFILE* first = sf_open(QFile::encodeName(disk.filePath(disk.entries().first())).constData(), SFM_READ, &info);
    QVERIFY(first);
    std::vector<short> samples(std::size_t(info.frames) * std::size_t(info.channels));
    const sf_count_t read = sf_readf_short(first, samples.data(), info.frames);
    sf_close(first);
    QVERIFY(info.frames > info.samplerate / 2);  // 中国人 takes more than half a second
    QCOMPARE(read, info.frames);
  }

  void hungEngineFailsExport() {
    TSpVoice voice;
    TestSupport::listedVoices(voice);  // starts the sound device's engine, the output in use
    const QList<pid_t> deviceEngines = TestSupport::ownEngines();
    QCOMPARE(deviceEngines.size(), 1);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("hung.wav"));
    TSpFileStream stream;
    stream.Format().setType(kMono16k8bit);
    stream.Open(target);
    voice.setAudioOutputStream(&stream);
    QSignalSpy started(&voice, &TSpVoice::StartStream);
    // Long enough that the engine is still rendering when it is stopped.
    voice.Speak(kSentence.repeated(2000), SVSFlagsAsync);
    QTRY_VERIFY_WITH_TIMEOUT(!started.isEmpty(), 10000);
    QList<pid_t> fileEngines = TestSupport::ownEngines();
    fileEngines.removeOne(deviceEngines.first());
    QCOMPARE(fileEngines.size(), 1);
    ::kill(fileEngines.first(), SIGSTOP);

    QString error;
    try {
      error = TestSupport::waitUntilDone(voice, 30000) ? QStringLiteral("(finished)") : QStringLiteral("(no answer in 30 s)");
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
    if (TestSupport::isRunning(fileEngines.first())) ::kill(fileEngines.first(), SIGKILL);
    QVERIFY2(error.contains(QStringLiteral("语音引擎无响应")), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(!TestSupport::isRunning(fileEngines.first()), 5000);
    QVERIFY(TestSupport::isRunning(deviceEngines.first()));
    QVERIFY(!QFile::exists(target));
    stream.Discard();
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    // The next export renders completely with a new engine.
    const QString next = dir.filePath(QStringLiteral("next.wav"));
    QCOMPARE(exportText(voice, stream, next, kShortText, kMono16k8bit), QString());
    QVERIFY(TestSupport::readWav(next).frames > 16000 / 2);
  }
};

QTEST_GUILESS_MAIN(TestFaultsExport)
#include "tst_faults_export.moc"
