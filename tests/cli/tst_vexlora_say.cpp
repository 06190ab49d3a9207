// vexlora-say as a user runs it: the real program, engine and files.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "SpeechLib_TLB.h"
#include "VoiceWaits.h"
#include "WavFile.h"

namespace {

// Runs the vexlora-say program as a child process and judges it by its exit code, its two output
// streams and the files it leaves behind. The helper say() feeds the input, closes it, waits, and
// returns a Run, whose exitCode stays -1 when the program did not start or was ended by a signal.
// Two tests drive QProcess themselves, because they need standard output sent to a file or a
// signal sent in the middle of the work. Tests that check a folder's exact contents make a
// temporary folder of their own, while the others share dir_ and so must use different file names.
struct Run {
  int exitCode = -1;
  QString out;
  QString err;
};

// Closing the write channel gives the child the end of its input, without which a program reading
// standard input to the end would keep waiting. A death by signal becomes -1, so a check for
// exitCode > 0 accepts an orderly refusal but not a crash.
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

// A file that cannot be opened yields a marker text instead of an empty array, so a comparison can
// tell a missing file from an empty one.
QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// What a path is, as lstat and stat see it.
QString kindOf(const QString& path) {
  struct stat st {};
  const QByteArray native = QFile::encodeName(path);
  // lstat looks at the name itself and does not follow a link, so a dangling link counts as
  // present; stat below then follows it and gives "link to nothing".
  if (::lstat(native.constData(), &st) != 0) return QStringLiteral("missing");
  QString kind = S_ISLNK(st.st_mode) ? QStringLiteral("link to ") : QString();
  if (::stat(native.constData(), &st) != 0) return kind + QStringLiteral("nothing");
  // Only the nine permission bits are kept and printed in octal, so a file with mode 0644 behind a
  // link reads "link to file 644". Folders, FIFOs and devices are described without their mode, so
  // a change of mode there would not show.
  if (S_ISREG(st.st_mode)) kind += QStringLiteral("file %1").arg(st.st_mode & 0777, 0, 8);
  else if (S_ISDIR(st.st_mode)) kind += QStringLiteral("folder");
  else if (S_ISFIFO(st.st_mode)) kind += QStringLiteral("fifo");
  else if (S_ISCHR(st.st_mode)) kind += QStringLiteral("device %1,%2").arg(major(st.st_rdev)).arg(minor(st.st_rdev));
  return kind;
}

SF_INFO wavInfo(const QString& path) {
  SF_INFO info{};
  if (SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info)) sf_close(f);
  return info;
}

}  // namespace

// Qt Test runs the private slots one after another on a single object. A slot whose name ends in
// _data fills a table, and the slot of the same name without the ending runs once for each row,
// reading its columns with QFETCH. A failed QVERIFY or QCOMPARE returns from the function at once,
// so clean-up that must happen has to come before the checks.
class TestVexloraSay : public QObject {
  Q_OBJECT

 private:
  // Lives as long as the test object, so files from one test are still there in the next; the
  // folder is deleted with the object.
  QTemporaryDir dir_;

 private slots:
  void listVoicesMatchesTheService() {
    const Run run = say({QStringLiteral("--list-voices")});
    QCOMPARE(run.exitCode, 0);
    TSpVoice voice;
    // The expected lines are built from the tokens in their listed order, as index, tab and
    // description, so both a different order and a different description fail the comparison.
    const ISpeechObjectTokens tokens = TestSupport::listedVoices(voice);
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
    // More than 11025 frames at 22050 Hz is more than half a second, which rules out a file with a
    // valid header but next to no sound.
    QVERIFY(info.frames > 22050 / 2);

    // The same text from a UTF-16 file with a byte-order mark, in another format.
    const QString textFile = dir_.filePath(QStringLiteral("text.txt"));
    QFile f(textFile);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // FF FE marks UTF-16 with the low byte first. utf16() gives the units in the machine's own
    // order, so mark and text agree on a little-endian machine. The three characters take six
    // bytes.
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
    // Frame counts differ between the two rates, so the lengths are compared in seconds: 22050
    // frames at 22050 Hz and 44100 frames at 44100 Hz are both one second. The 0.05 s allowance is
    // 2205 frames at the higher rate.
    QVERIFY(std::abs(double(stereo.frames) / 44100 - double(info.frames) / 22050) < 0.05);
  }

  // A file rendered by several engine processes is the very file one process
  // renders: audio, tags and subtitle times. The text is many pieces long,
  // and its pieces end in Latin words, numbers and a character outside the
  // Basic Multilingual Plane as well as in Chinese sentences.
  void sameFileWithAnyNumberOfProcesses_data() {
    QTest::addColumn<QString>("extension");
    QTest::newRow("WAV") << QStringLiteral("wav");
    QTest::newRow("MP3") << QStringLiteral("mp3");
  }
  void sameFileWithAnyNumberOfProcesses() {
    QFETCH(QString, extension);
    QString text;
    for (int i = 0; i < 12; ++i) {
      text += QStringLiteral("春天来了，山上的雪慢慢化了。小河里的水又开始流动，“你看！”她指着远处说。"
                             "他在2024年用 Python 写了 12 个程序，一共 1,280 行 code. 价格是 99.5 元 USB OK. 𠀀字\n");
    }
    // Guards the sample text: should someone shorten it, it might no longer be long enough to be
    // shared out among processes, and the comparison would prove nothing. Twelve repeats of over
    // 100 UTF-16 units pass it.
    QVERIFY(text.size() > 1200);
    QByteArray reference;
    QByteArray referenceSubtitles;
    // The single process must come first, since its result becomes the reference for the run with
    // three.
    for (const QString& jobs : {QStringLiteral("1"), QStringLiteral("3")}) {
      // The same name in folders of their own: the title tag is the file's name.
      QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("jobs") + jobs));
      const QString out = dir_.filePath(QStringLiteral("jobs%1/book.%2").arg(jobs, extension));
      const Run run = say({QStringLiteral("--jobs"), jobs, QStringLiteral("--subtitles"), QStringLiteral("srt"),
                           QStringLiteral("--output"), out, QStringLiteral("-")},
                          text.toUtf8());
      QVERIFY2(run.exitCode == 0, qPrintable(run.err));
      const QByteArray audio = bytesOf(out);
      const QByteArray subtitles = bytesOf(dir_.filePath(QStringLiteral("jobs%1/book.srt").arg(jobs)));
      // Besides catching a truncated export, this guarantees that reference is not empty after the
      // first pass, which the isEmpty() test below relies on to tell the passes apart.
      QVERIFY(audio.size() > 100000);
      // An SRT file has one arrow for each timed entry, so more than 20 from 12 lines of text
      // shows that the lines were divided further.
      QVERIFY(subtitles.count("-->") > 20);
      if (reference.isEmpty()) {
        reference = audio;
        referenceSubtitles = subtitles;
      } else {
        QVERIFY2(audio == reference, "the file differs from the one a single process wrote");
        QCOMPARE(subtitles, referenceSubtitles);
      }
    }
  }

  // The reading the Mandarin voice will speak, as users check it: phrases,
  // tone changes and numbers chosen by the program, the other characters as
  // espeak-ng reads them, Latin words as written.
  void printsTheMandarinReading_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("polyphones") << QStringLiteral("重庆的银行") << QStringLiteral("chong2 qing4 de5 yin2 hang2\n");
    // The year is read digit by digit (2016 as er4 ling2 yi1 liu4), while the percentage puts its
    // "bai3 fen1 zhi1" before the number.
    QTest::newRow("year, english, percentage")
        << QStringLiteral("2016年的GDP增长了3.5%")
        << QStringLiteral("er4 ling2 yi1 liu4 nian2 de5 GDP zeng1 zhang3 le5 bai3 fen1 zhi1 san1 dian3 wu3\n");
    QTest::newRow("same character, two readings")
        << QStringLiteral("他长大了，头发很长。") << QStringLiteral("ta1 zhang3 da4 le5 ， tou2 fa5 hen3 chang2 。\n");
    // Both first characters change to the second tone because a fourth tone follows: yi1 becomes
    // yi2 before yang4, and bu4 becomes bu2 before dui4.
    QTest::newRow("tone changes") << QStringLiteral("一样不对") << QStringLiteral("yi2 yang4 bu2 dui4\n");
    QTest::newRow("time, temperature, distance")
        << QStringLiteral("10:30开始，气温-5℃，全程5km。")
        << QStringLiteral("shi2 dian3 san1 shi2 fen1 kai1 shi3 ， qi4 wen1 fu4 wu3 she4 shi4 du4 ， quan2 cheng2 wu3 gong1 li3 。\n");
    // 10086 is one wan4 and 86; the empty thousands and hundreds together give a single ling2. The
    // leading yi1 turns into yi2 before wan4, and the 2 before a measure word is liang3, not er4.
    QTest::newRow("money and liang") << QStringLiteral("取了10086元，2个") << QStringLiteral("qu3 le5 yi2 wan4 ling2 ba1 shi2 liu4 yuan2 ， liang3 ge5\n");
    // Each CR LF pair comes out as one LF, so the blank line survives. The 3 is read as a number,
    // but the eleven digits are read singly as a telephone number, with 1 spoken as yao1.
    QTest::newRow("lines") << QStringLiteral("第3章\r\n\r\n电话13812345678")
                           << QStringLiteral("di4 san1 zhang1\n\ndian4 hua4 yao1 san1 ba1 yao1 er4 san1 si4 wu3 liu4 qi1 ba1\n");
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
    // The child inherits this environment, and the address leads to no socket, so a run that
    // insisted on a sound server would fail.
    qputenv("PULSE_SERVER", "unix:/nonexistent/native");
    const Run run = say({QStringLiteral("--pinyin"), path});
    // Has to stand before the checks: a failing one returns at once and would leave the setting in
    // place for the tests that follow.
    qunsetenv("PULSE_SERVER");
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.out, QStringLiteral("chong2 qing4\n"));
  }

  // The dictionary given wins; its bad lines are reported with their numbers
  // and the good ones still count.
  void readsWithTheDictionaryGiven() {
    const QString path = dir_.filePath(QStringLiteral("pronunciations.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("# mine\n重庆\tzhong4 qing4\nno tab\n").toUtf8());
    file.close();
    const Run run = say({QStringLiteral("--pinyin"), QStringLiteral("--dictionary"), path}, QStringLiteral("重庆的银行").toUtf8());
    // A bad dictionary line is only a warning, so the run still succeeds. The given entry changes
    // chong2 to zhong4, while the reading of the bank, which is not in this file, stays as it was.
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("zhong4 qing4 de5 yin2 hang2\n"));
    QVERIFY2(run.err.startsWith(path + QStringLiteral(":3: ")) && run.err.count(QLatin1Char('\n')) == 1, qPrintable(run.err));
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
    // Together with the next row this fixes the limits from outside: 0 and 17 are both refused.
    QTest::newRow("no processes") << QStringList{QStringLiteral("--jobs"), QStringLiteral("0"), QStringLiteral("--output"), QStringLiteral("x.wav")};
    QTest::newRow("too many processes") << QStringList{QStringLiteral("--jobs"), QStringLiteral("17"), QStringLiteral("--output"), QStringLiteral("x.wav")};
    QTest::newRow("missing dictionary") << QStringList{QStringLiteral("--pinyin"), QStringLiteral("--dictionary"), QStringLiteral("/nonexistent/d.txt")};
  }

  void badArgumentsFailWithOneLine() {
    QFETCH(QStringList, args);
    // The child starts in this process's current folder, so a relative x.wav written by mistake
    // would land in dir_, where the last check looks for it.
    QDir::setCurrent(dir_.path());
    const Run run = say(args, QByteArray("中国人"));
    QVERIFY(run.exitCode > 0);
    // One newline in total, and that at the end, means exactly one line; a usage text printed
    // after the message would fail here.
    QVERIFY2(run.err.endsWith(QLatin1Char('\n')) && run.err.count(QLatin1Char('\n')) == 1, qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("x.wav"))));
  }

  // The WAV output replaces only a regular file the user may write; every
  // other target is refused before rendering and left exactly as it was,
  // except a character device, which is written into as a stream.
  void outputTargets_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("written");
    QTest::newRow("regular file") << "regular" << true;
    QTest::newRow("new name") << "missing" << true;
    QTest::newRow("link to a regular file") << "link" << true;
    QTest::newRow("FIFO") << "fifo" << false;
    QTest::newRow("character device") << "device" << true;
    QTest::newRow("mode 444 file") << "readonly" << false;
    QTest::newRow("link to a mode 444 file") << "link-readonly" << false;
    QTest::newRow("folder") << "folder" << false;
  }
  void outputTargets() {
    QFETCH(QString, kind);
    QFETCH(bool, written);
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("target.wav")), real = folder.filePath(QStringLiteral("real.wav"));
    const QByteArray native = QFile::encodeName(target);
    const QByteArray old("earlier bytes");
    auto put = [&](const QString& path, mode_t mode) {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(old);
      f.close();
      // chmod sets the exact mode whatever the umask is, and comes after the writing because a
      // file with mode 0444 could not normally be opened for it.
      QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
    };
    if (kind == QLatin1String("regular")) put(target, 0644);
    if (kind == QLatin1String("readonly")) put(target, 0444);
    if (kind.startsWith(QLatin1String("link"))) {
      put(real, kind == QLatin1String("link") ? 0644 : 0444);
      // The link's target is relative and is resolved from the folder the link is in, so it leads
      // to real.wav beside it.
      QCOMPARE(::symlink("real.wav", native.constData()), 0);
    }
    if (kind == QLatin1String("fifo")) QCOMPARE(::mkfifo(native.constData(), 0644), 0);
    if (kind == QLatin1String("device") && ::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
      QSKIP("creating a device node needs root");  // /dev/null's numbers, in a folder of our own
    if (kind == QLatin1String("folder")) QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("target.wav")));
    const QString before = kindOf(target);

    const Run run = say({QStringLiteral("--output"), target}, QByteArray("中国人"));
    QCOMPARE(run.exitCode == 0, written);
    const QString afterwards = kindOf(target);
    // The device must still be the same device afterwards. Writing a temporary file and renaming
    // it over the target would have put a regular file in its place.
    if (kind == QLatin1String("device")) {
      QVERIFY2(run.exitCode == 0 && run.err.isEmpty(), qPrintable(run.err));
      QCOMPARE(afterwards, before);
    } else if (written) {
      QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
      // A link has to stay a link, with the file behind it rewritten; replacing the name itself
      // would turn "link to file 644" into "file 644".
      QCOMPARE(afterwards, kind == QLatin1String("link") ? QStringLiteral("link to file 644") : QStringLiteral("file 644"));
      QVERIFY(bytesOf(target).startsWith("RIFF"));
    } else {
      QVERIFY2(run.err.startsWith(QStringLiteral("vexlora-say: 无法创建文件“%1”：").arg(target)), qPrintable(run.err));
      QCOMPARE(afterwards, before);
      if (kind.contains(QLatin1String("readonly"))) QCOMPARE(bytesOf(target), old);
    }
    if (kind.startsWith(QLatin1String("link")) && !written) QCOMPARE(bytesOf(real), old);
    // Hidden files are included because the temporary names begin with a dot, as the pattern in
    // interruptedExportLeavesNothing shows.
    QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());
  }

  // A device that refuses the bytes: the message names the cause.
  void fullDeviceSaysTheDiskIsFull() {
    if (!QFileInfo::exists(QStringLiteral("/dev/full"))) QSKIP("no /dev/full here");
    // On Linux this device answers each write with "no space left", so the error path can be
    // tested without filling a disk.
    const Run run = say({QStringLiteral("--output"), QStringLiteral("/dev/full")}, QByteArray("中国人"));
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QStringLiteral("vexlora-say: 写入“/dev/full”失败：磁盘已满\n"));
  }

  // "-" and /dev/stdout stream the WAV file to standard output: into a
  // pipe with the sizes unknown, into a redirected file with them filled in.
  void streamsToStandardOutput() {
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vexlora-say"), {QStringLiteral("--output"), QStringLiteral("-")});
    QVERIFY(p.waitForStarted(10000));
    p.write(QStringLiteral("中国人").toUtf8());
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QByteArray piped = p.readAllStandardOutput();
    // A pipe cannot be rewound to correct the header, so the RIFF size stays at FF FF FF FF. The
    // 16 bytes are 4 for RIFF, 4 for the size and 8 for "WAVEfmt ".
    QVERIFY(piped.startsWith(QByteArray("RIFF\xff\xff\xff\xffWAVEfmt ", 16)));
    QVERIFY(piped.size() > 44 + 22050);  // half a second or more of 16-bit audio

    const QString redirected = dir_.filePath(QStringLiteral("redirected.wav"));
    QProcess q;
    // Must be set before start(). Standard output is then a regular file, where the program can go
    // back and fill in the sizes.
    q.setStandardOutputFile(redirected);
    q.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vexlora-say"),
            {QStringLiteral("--output"), QStringLiteral("/dev/stdout")});
    QVERIFY(q.waitForStarted(10000));
    q.write(QStringLiteral("中国人").toUtf8());
    q.closeWriteChannel();
    QVERIFY(q.waitForFinished(60000));
    QCOMPARE(q.exitCode(), 0);
    const SF_INFO info = wavInfo(redirected);
    QCOMPARE(info.samplerate, 22050);
    // Past the 44-byte header each mono 16-bit frame takes two bytes: a pipe output of 44144 bytes
    // would mean 22050 frames, one second.
    QCOMPARE(info.frames, sf_count_t(piped.size() - 44) / 2);  // the same audio, sizes filled in
    QCOMPARE(bytesOf(redirected).mid(44), piped.mid(44));
  }

  // Interrupted while it writes the file: the temporary file is removed,
  // an earlier file of that name stays as it was, and the program ends by
  // the signal as it would have.
  void interruptedExportLeavesNothing_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
  }
  void interruptedExportLeavesNothing() {
    QFETCH(int, signal);
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("long.wav"));
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("earlier export");
    old.close();
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vexlora-say"),
            {QStringLiteral("--format"), QStringLiteral("35"), QStringLiteral("--output"), target});
    QVERIFY(p.waitForStarted(10000));
    // Five times 20001 characters, about 300 KB in UTF-8, keep the program busy long enough for
    // the signal to arrive while it is still writing.
    p.write(QString(20000, u'长').append(u'。').repeated(5).toUtf8());
    p.closeWriteChannel();
    const QStringList parts{QStringLiteral(".long.wav.*.part")};
    // qWaitFor keeps the event loop running, which lets QProcess go on passing the long text to
    // the child. Waiting for more than 100000 bytes makes sure that audio is already being
    // written, not just that the temporary file exists.
    QVERIFY(QTest::qWaitFor([&] {
      const QStringList found = QDir(folder.path()).entryList(parts, QDir::Files | QDir::Hidden);
      return !found.isEmpty() && QFileInfo(folder.filePath(found.first())).size() > 100000;
    }, 30000));
    QCOMPARE(::kill(pid_t(p.processId()), signal), 0);
    QVERIFY(p.waitForFinished(10000));
    // QProcess reports CrashExit for a process ended by a signal. A handler that tidied up and
    // then called exit() would give NormalExit and fail here.
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("long.wav")});
    QCOMPARE(bytesOf(target), QByteArray("earlier export"));
  }

  void typesChaptersAndUnknownExtensions() {
    const Run formats = say({QStringLiteral("--list-formats")});
    QCOMPARE(formats.exitCode, 0);
    QStringList extensions;
    for (const QString& line : formats.out.split(u'\n', Qt::SkipEmptyParts)) extensions << line.section(u'\t', 0, 0);
    // The order counts as well as the set, since the two lists are compared element by element.
    QCOMPARE(extensions, (QStringList{".wav", ".mp3", ".ogg", ".opus", ".flac"}));

    QTemporaryDir folder;
    const Run unknown = say({QStringLiteral("--output"), folder.filePath(QStringLiteral("书.xyz"))}, QByteArray("中国人"));
    QCOMPARE(unknown.exitCode, 1);
    QVERIFY2(unknown.err.contains(QStringLiteral("不支持的声音文件类型“.xyz”")), qPrintable(unknown.err));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    const QByteArray book = QStringLiteral("第一章 风起\n风从北方来。\n第二章\n云从南方来。\n").toUtf8();
    const Run chapters = say({QStringLiteral("--chapters"), folder.path(), QStringLiteral("--type"), QStringLiteral("opus")}, book);
    QVERIFY2(chapters.exitCode == 0, qPrintable(chapters.err));
    const QStringList names{"001 第一章 风起.opus", "002 第二章.opus"};
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), names + QStringList{"章节.m3u8"});
    for (int i = 0; i < names.size(); ++i) {
      SF_INFO info{};
      SNDFILE* file = sf_open(QFile::encodeName(folder.filePath(names[i])).constData(), SFM_READ, &info);
      QVERIFY(file);
      QCOMPARE(info.samplerate, 24000);  // 22 kHz as Opus takes it
      QVERIFY(info.frames > 0);
      // Track numbers start at 1 while i starts at 0. The string belongs to the open file, so it
      // is copied into a QString before sf_close().
      QCOMPARE(QString::fromUtf8(sf_get_string(file, SF_STR_TRACKNUMBER)), QString::number(i + 1));
      sf_close(file);
    }
    // Nothing is replaced: the same export again stops before it renders.
    const QByteArray first = bytesOf(folder.filePath(names[0]));
    const Run again = say({QStringLiteral("--chapters"), folder.path(), QStringLiteral("--type"), QStringLiteral("opus")}, book);
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains(QStringLiteral("已存在")), qPrintable(again.err));
    QCOMPARE(bytesOf(folder.filePath(names[0])), first);
    // Two chapters and the playlist, the same three files as after the first export.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
  }

  // The chapters' folder is made when it is missing, with the folders above
  // it; a path that cannot be a folder fails in one line before rendering.
  void chaptersFolderIsMadeWhenMissing() {
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("书/有声"));
    // This text has no chapter heading, so it becomes a single chapter under the name "全文".
    const Run made = say({QStringLiteral("--chapters"), folder, QStringLiteral("--type"), QStringLiteral("wav")},
                         QStringLiteral("风从北方来。").toUtf8());
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), (QStringList{"001 全文.wav", "章节.m3u8"}));

    // A regular file in the middle of the path makes creating a folder below it impossible,
    // whatever rights the user has.
    QFile file(root.filePath(QStringLiteral("a-file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString underFile = root.filePath(QStringLiteral("a-file/chapters"));
    const Run refused = say({QStringLiteral("--chapters"), underFile, QStringLiteral("--type"), QStringLiteral("wav")},
                            QStringLiteral("风从北方来。").toUtf8());
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.startsWith(QStringLiteral("vexlora-say: 无法建立文件夹“%1”：").arg(underFile)) &&
                 refused.err.count(u'\n') == 1,
             qPrintable(refused.err));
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
    // Opening by name again reads whatever now stands there, so a replaced file would be noticed
    // too.
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.wav")});
  }
};

// Creates a QCoreApplication without needing a display; the helpers depend on it, because
// applicationDirPath() locates vexlora-say beside the test program.
QTEST_GUILESS_MAIN(TestVexloraSay)
#include "tst_vexlora_say.moc"
