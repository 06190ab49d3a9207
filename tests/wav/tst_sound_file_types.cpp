// Compressed exports (MP3, Ogg Vorbis, Opus, FLAC) written through the file
// stream and decoded back with libsndfile: type, rate, channels, length,
// tags, and the same refusals and clean-up as WAV.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "WavFile.h"
#include "AudioFormat.h"
#include "FileWriteQueue.h"
#include "SoundFileStream.h"
#include "SoundFileType.h"
#include "SpeechLib_TLB.h"
#include "WavFileWriter.h"

#include <sndfile.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <stdexcept>

using Vexlora::AudioFormat;
using Vexlora::SoundFileStream;
using Vexlora::SoundFileTags;
using Vexlora::SoundFileType;

namespace {

// What a finished file says of itself once libsndfile has read it back; a tag the file lacks stays
// an empty string.
struct Decoded {
  SF_INFO info{};
  QString title, artist, album, track;
  double rms = 0;  // full scale 1
};

// Throws when the file cannot be opened, unlike TestSupport::readWav(), so a broken export ends
// the test with libsndfile's reason.
Decoded decode(const QString& path) {
  Decoded d;
  SNDFILE* sf = sf_open(QFile::encodeName(path).constData(), SFM_READ, &d.info);
  if (!sf) throw std::runtime_error(std::string("libsndfile: ") + sf_strerror(nullptr));
  const auto tag = [sf](int which) { const char* s = sf_get_string(sf, which); return s ? QString::fromUtf8(s) : QString(); };
  d.title = tag(SF_STR_TITLE);
  d.artist = tag(SF_STR_ARTIST);
  d.album = tag(SF_STR_ALBUM);
  d.track = tag(SF_STR_TRACKNUMBER);
  std::vector<short> samples(std::size_t(d.info.frames * d.info.channels));
  const sf_count_t read = sf_read_short(sf, samples.data(), sf_count_t(samples.size()));
  double sum = 0;
  // Sums and averages over the samples really read, so a decoder that delivers fewer than the
  // header promises does not dilute the level with the zeros left in the vector.
  for (sf_count_t i = 0; i < read; ++i) sum += double(samples[std::size_t(i)]) * samples[std::size_t(i)];
  d.rms = read ? std::sqrt(sum / double(read)) / 32768 : 0;
  sf_close(sf);
  return d;
}

// Hidden files are listed too, so a temporary file with a leading dot would not escape the checks.
QStringList filesIn(const QString& dir) {
  return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Renders `seconds` of a 22 kHz tone into `path` in format `code` through
// a file stream, writing on this thread.
void render(SoundFileStream& stream, const QString& path, int code, double seconds, const SoundFileTags& tags = {}) {
  // Leaves the stream open: the caller decides between close(), which completes the file, and
  // discard(). The samples are at 22050 Hz whatever the code, so any other target rate makes the
  // writer resample. Three seconds are 66150 samples, 64 blocks of 1024 and one of 614.
  stream.open(path, AudioFormat::ofCode(code), tags);
  const auto samples = TestSupport::tone(22050, seconds);
  for (std::size_t i = 0; i < samples.size(); i += 1024)
    stream.writeQueue().writer()->write(samples.data() + i, std::min<std::size_t>(1024, samples.size() - i), 22050);
}

}  // namespace

// Most of these tests export a tone with render(), end the stream and look at what lies in a fresh
// folder; the rest check the choice of type by file name and the refusals.
class TestSoundFileTypes : public QObject {
  Q_OBJECT
 private slots:
  void eachTypeDecodesWithTheChosenFormatAndTags_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    // Opus is stored in an Ogg container, so its rows expect the same major format as Vorbis.
    const int mp3 = SF_FORMAT_MPEG, ogg = SF_FORMAT_OGG, flac = SF_FORMAT_FLAC;
    // MP3 writes 22 kHz speech at 16 kHz, and keeps the other rates.
    QTest::newRow("mp3 22k mono") << "书.mp3" << 22 << mp3 << 16000 << 1;
    QTest::newRow("mp3 44k stereo") << "书.mp3" << 35 << mp3 << 44100 << 2;
    QTest::newRow("mp3 16k 8-bit, upper-case extension") << "书.MP3" << 16 << mp3 << 16000 << 1;
    QTest::newRow("ogg 22k mono") << "书.ogg" << 22 << ogg << 22050 << 1;
    QTest::newRow("ogg 32k stereo") << "书.ogg" << 31 << ogg << 32000 << 2;
    // Opus takes 16 kHz as it is, 22 kHz as 24, 44 kHz as 48.
    QTest::newRow("opus 16k mono") << "书.opus" << 18 << ogg << 16000 << 1;
    QTest::newRow("opus 22k mono") << "书.opus" << 22 << ogg << 24000 << 1;
    QTest::newRow("opus 44k stereo") << "书.opus" << 35 << ogg << 48000 << 2;
    QTest::newRow("flac 22k mono") << "书.flac" << 22 << flac << 22050 << 1;
    QTest::newRow("flac 16k 8-bit stereo") << "书.flac" << 17 << flac << 16000 << 2;
  }
  void eachTypeDecodesWithTheChosenFormatAndTags() {
    QFETCH(QString, name);
    QFETCH(int, code);
    QFETCH(int, major);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    SoundFileStream stream;
    // Each tag is written as one line without control characters.
    render(stream, path, code, 3.0,
           SoundFileTags{QStringLiteral("第一章\t风起\x01"), QStringLiteral("普通话\r\n"), QStringLiteral("长篇\x1b小说"), 7});
    // Must come before the listing and decode(): until the stream is closed, the data is not yet
    // complete under its name.
    stream.close();
    QCOMPARE(filesIn(dir.path()), QStringList{name});

    const Decoded d = decode(path);
    // The mask drops the encoding and byte order, leaving the container type to compare.
    QCOMPARE(d.info.format & SF_FORMAT_TYPEMASK, major);
    QCOMPARE(d.info.samplerate, rate);
    QCOMPARE(d.info.channels, channels);
    const double seconds = double(d.info.frames) / d.info.samplerate;
    // Encoders pad to whole frames, so the length may differ a little: 0.03 s is 480 frames at 16
    // kHz.
    QVERIFY2(std::abs(seconds - 3.0) <= 0.03, qPrintable(QString::number(seconds)));
    QVERIFY2(d.rms > 0.12 && d.rms < 0.22, qPrintable(QString::number(d.rms)));  // the tone: 8000/32768/√2 = 0.17
    // The tab has become one space, while the control characters at the end of the title and the
    // artist leave nothing behind. The one inside the album goes without a space in its place.
    QCOMPARE(d.title, QStringLiteral("第一章 风起"));
    QCOMPARE(d.artist, QStringLiteral("普通话"));
    QCOMPARE(d.album, QStringLiteral("长篇小说"));
    QCOMPARE(d.track, QStringLiteral("7"));
  }

  // Speech-sized files: Opus at 32 kbit/s, MP3 at a variable rate that stays
  // below what a constant rate for speech would spend (a steady tone needs
  // far less).
  void bitRatesSuitSpeech_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("kbits");
    QTest::addColumn<bool>("variable");
    QTest::newRow("mp3 22k mono") << "a.mp3" << 22 << 64.0 << true;
    QTest::newRow("mp3 44k mono") << "a.mp3" << 34 << 64.0 << true;
    QTest::newRow("mp3 22k stereo") << "a.mp3" << 23 << 96.0 << true;
    QTest::newRow("mp3 44k stereo") << "a.mp3" << 35 << 128.0 << true;
    QTest::newRow("opus 22k mono") << "a.opus" << 22 << 32.0 << false;
    QTest::newRow("opus 44k stereo") << "a.opus" << 35 << 64.0 << false;
  }
  void bitRatesSuitSpeech() {
    QFETCH(QString, name);
    QFETCH(int, code);
    QFETCH(double, kbits);
    QFETCH(bool, variable);
    QTemporaryDir dir;
    SoundFileStream stream;
    render(stream, dir.filePath(name), code, 10.0);
    stream.close();
    // The whole file counts, container and headers included: 40000 bytes for ten seconds are 32
    // kbit/s. The long tone keeps the share of the headers small.
    const double measured = double(QFileInfo(dir.filePath(name)).size()) * 8 / 10 / 1000;
    // A variable rate has only an upper limit, and the 4 kbit/s floor (5000 bytes here) catches a
    // file with hardly any sound in it. A fixed rate must be met within a tenth, so 32 allows 28.8
    // to 35.2.
    if (variable)
      QVERIFY2(measured > 4 && measured <= kbits, qPrintable(QString::number(measured)));
    else
      QVERIFY2(std::abs(measured - kbits) <= kbits * 0.1, qPrintable(QString::number(measured)));
  }

  void fileNameChoosesTheType() {
    QCOMPARE(SoundFileType::forFileName("a/b/书.Opus").kind(), SoundFileType::Kind::Opus);
    // A name without an extension counts as WAV, so output can go to a device; the case of an
    // extension does not matter.
    QCOMPARE(SoundFileType::forFileName("/dev/stdout").kind(), SoundFileType::Kind::Wav);
    QCOMPARE(SoundFileType::forFileName("书.wav").kind(), SoundFileType::Kind::Wav);
    QCOMPARE(SoundFileType::dialogFilter(),
             QStringLiteral("波形文件(*.wav)|*.wav|MP3 (*.mp3)|*.mp3|Ogg Vorbis (*.ogg)|*.ogg|Opus (*.opus)|*.opus|"
                            "FLAC (*.flac)|*.flac"));
  }

  // Refusals name the file and the reason in Chinese, and leave nothing.
  void refusalsAreClearAndLeaveNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unknown extension") << "书.xyz" << false << "不支持的声音文件类型“.xyz”";
    // Whatever follows the last dot is taken as the extension, and one that is not known is
    // refused rather than written as WAV.
    QTest::newRow("a dotted title is no type") << "第1.5章" << false << "不支持的声音文件类型“.5章”";
    QTest::newRow("folder not writable") << "书.mp3" << true << "无法创建文件";
  }
  void refusalsAreClearAndLeaveNothing() {
    QFETCH(QString, name);
    QFETCH(bool, readOnlyFolder);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // Root writes into any folder but a read-only file system.
    const QByteArray folder = QFile::encodeName(dir.path());
    // The mount is tried only as root and only in the row that needs it. Where it is not made, the
    // folder's permissions are taken away instead, leaving it readable so that it can still be
    // listed.
    const bool mounted = readOnlyFolder && ::geteuid() == 0 &&
                         ::mount("tmpfs", folder.constData(), "tmpfs", MS_RDONLY, "size=64k") == 0;
    if (readOnlyFolder && !mounted) QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    TSpFileStream stream;
    try {
      stream.Open(dir.filePath(name));
      QFAIL("opened");
    } catch (const std::runtime_error& e) {
      // The message travels as UTF-8 in what(), so it is decoded before the Chinese text is looked
      // for.
      QVERIFY2(QString::fromUtf8(e.what()).contains(expected), e.what());
    }
    QVERIFY(!stream.isOpen());
    QCOMPARE(filesIn(dir.path()), QStringList());
    if (mounted) ::umount2(folder.constData(), MNT_DETACH);
    // Gives the owner write access again, without which QTemporaryDir could not remove the folder.
    // After an unmount the listing below sees the real folder that the mount had covered.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(filesIn(dir.path()), QStringList());
  }

  // A cancelled compressed export: the earlier file stays as it was and no
  // temporary file is left.
  void discardKeepsTheEarlierFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("书.ogg");
    {
      // The inner block closes the file, so its bytes are on the file system before the stream
      // opens the same name.
      QFile old(path);
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write("earlier");
    }
    SoundFileStream stream;
    render(stream, path, 22, 1.0);
    // While the export is open, the earlier file and the temporary one lie side by side; this also
    // proves that discard() has something to remove.
    QCOMPARE(filesIn(dir.path()).size(), 2);
    stream.discard();
    QCOMPARE(filesIn(dir.path()), QStringList{"书.ogg"});
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("earlier"));
  }
};

QTEST_GUILESS_MAIN(TestSoundFileTypes)
#include "tst_sound_file_types.moc"
