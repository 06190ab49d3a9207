/*
 * Writes short sine tones to real WAV files in temporary folders and reads them back, once as raw
 * bytes and once through libsndfile, so header and sound are checked separately. Samples go
 * through a stream's write queue to its writer, or straight to a writer, and gather in a hidden
 * temporary file beside the target. The target changes only once closing or committing succeeds.
 * The remaining tests break that path on purpose, with bad codes, bad paths, a full disk or an
 * abandoned file, and check the error text and what is left in the folder.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "WavFile.h"
#include "AudioFormat.h"
#include "FileWriteQueue.h"
#include "SoundFileStream.h"
#include "SpeechLib_TLB.h"
#include "WavFileWriter.h"

#include <sndfile.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cmath>
#include <stdexcept>

using Vexlora::AudioFormat;
using Vexlora::SoundFileStream;
using Vexlora::WavFileWriter;

namespace {

// Peak of the test tones on the 16-bit scale, well below 32767. A sine of this peak has an RMS of
// 10000 / sqrt(2), about 7071, which the level checks rely on.
constexpr double kAmplitude = 10000;

struct WavFile {
  SF_INFO info{};
  std::vector<short> samples;  // interleaved, as libsndfile reads them back
  QByteArray raw;

  // The bytes of the "data" chunk.
  QByteArray data() const {
    // The search starts at 12 to skip "RIFF", the size and "WAVE". Adding 8 steps over the chunk's
    // id and length; the result runs to the end of the file and ignores the stored length, so
    // anything after the samples would be counted too.
    const qsizetype at = raw.indexOf("data", 12);
    return at < 0 ? QByteArray() : raw.mid(at + 8);
  }
};

// Throws when the file cannot be read or parsed. libsndfile scales 8-bit samples up to the 16-bit
// range on reading, so levels from both bit depths can be compared with the same numbers.
WavFile readWav(const QString& path) {
  WavFile w;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
  w.raw = f.readAll();
  SNDFILE* sf = sf_open(QFile::encodeName(path).constData(), SFM_READ, &w.info);
  if (!sf) throw std::runtime_error(std::string("libsndfile: ") + sf_strerror(nullptr));
  w.samples.resize(std::size_t(w.info.frames * w.info.channels));
  sf_read_short(sf, w.samples.data(), sf_count_t(w.samples.size()));
  sf_close(sf);
  return w;
}

// Works on interleaved stereo as well: with equal channels the result is the same as for one of
// them. An empty range gives 0 instead of dividing by zero.
double rms(const short* s, std::size_t n) {
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += double(s[i]) * s[i];
  return n ? std::sqrt(sum / double(n)) : 0;
}

// A file that cannot be opened gives the same empty result as an empty file, so compare the result
// only with content that is not empty.
QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failing QVERIFY or QCOMPARE returns from this helper only; the calling test is marked as
// failed but carries on.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(f.write(bytes), bytes.size());
}

// Hidden files are listed so that a leftover temporary file, whose name starts with a dot, shows
// up. Folders are left out, and sorting by name lets callers compare against a fixed list.
QStringList filesIn(const QString& dir) {
  return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A small tmpfs mounted for the test's lifetime (needs root; unmounted on
// every way out).
struct TmpfsMount {
  QTemporaryDir dir;
  bool mounted = false;
  explicit TmpfsMount(const char* options) {
    mounted = dir.isValid() && ::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", 0, options) == 0;
  }
  // The destructor body runs before the members are destroyed, so the file system is detached
  // before QTemporaryDir removes the folder. MNT_DETACH works even while a file on it is still
  // open.
  ~TmpfsMount() {
    if (mounted) ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
  }
};

}  // namespace

class TestWavExport : public QObject {
  Q_OBJECT
 private slots:
  void eachFormatCodeWritesItsFormat_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("inputRate");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("channels");
    // In these rows an even code is mono and the odd code after it is the same format in stereo.
    // The 22050 Hz input used for them needs no rate conversion for 22 and 23, while the others
    // are resampled up or down.
    const struct { int code, rate, bits, channels; } formats[] = {
        {16, 16000, 8, 1},  {17, 16000, 8, 2},  {18, 16000, 16, 1}, {19, 16000, 16, 2}, {22, 22050, 16, 1},
        {23, 22050, 16, 2}, {30, 32000, 16, 1}, {31, 32000, 16, 2}, {34, 44100, 16, 1}, {35, 44100, 16, 2},
    };
    for (const auto& f : formats)
      QTest::addRow("code %d", f.code) << f.code << 22050 << f.rate << f.bits << f.channels;
    QTest::newRow("code 16 from 16 kHz input") << 16 << 16000 << 16000 << 8 << 1;
    QTest::newRow("code 35 from 16 kHz input") << 35 << 16000 << 44100 << 16 << 2;
  }
  void eachFormatCodeWritesItsFormat() {
    QFETCH(int, code);
    QFETCH(int, inputRate);
    QFETCH(int, rate);
    QFETCH(int, bits);
    QFETCH(int, channels);
    QTemporaryDir dir;
    const QString path = dir.filePath("语音.wav");

    // This stream is not opened; it only turns the code into a format, starting from its default
    // of 22.
    TSpFileStream stream;
    QCOMPARE(stream.Format().Type(), 22);
    stream.Format().setType(code);
    QCOMPARE(stream.Format().Type(), code);
    QCOMPARE(stream.Format().sampleRate(), rate);
    QCOMPARE(stream.Format().bitsPerSample(), bits);
    QCOMPARE(stream.Format().channels(), channels);

    // The service's side of the stream, in the format the code chose.
    SoundFileStream file;
    file.open(path, AudioFormat::ofCode(stream.Format().Type()), {});
    QVERIFY(file.isOpen());
    const auto samples = TestSupport::tone(inputRate, 1.0, 440, kAmplitude);
    // In blocks of the size the engine sends.
    for (std::size_t i = 0; i < samples.size(); i += 1024)
      file.writeQueue().writer()->write(samples.data() + i, std::min<std::size_t>(1024, samples.size() - i), inputRate);
    file.close();
    QVERIFY(!file.isOpen());
    QCOMPARE(filesIn(dir.path()), QStringList{"语音.wav"});

    const WavFile wav = readWav(path);
    QVERIFY(wav.raw.startsWith("RIFF"));
    QCOMPARE(wav.raw.mid(8, 4), QByteArray("WAVE"));
    // A plain PCM header that every player reads: a WAV container, a 16-byte
    // "fmt " chunk with format tag 1, the fields of the chosen format.
    QCOMPARE(wav.info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
    QCOMPARE(wav.info.format & SF_FORMAT_SUBMASK, bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
    const qsizetype fmt = wav.raw.indexOf("fmt ");
    QVERIFY(fmt > 0 && fmt < wav.raw.indexOf("data"));
    // Puts a little-endian number together byte by byte. Going through quint8 first keeps bytes of
    // 128 and above from being sign-extended into the higher bits.
    const auto le = [&](qsizetype at, int bytes) {
      quint32 v = 0;
      for (int i = 0; i < bytes; ++i) v |= quint32(quint8(wav.raw[at + i])) << (8 * i);
      return v;
    };
    QCOMPARE(le(fmt + 4, 4), 16u);
    QCOMPARE(le(fmt + 8, 2), 1u);
    QCOMPARE(le(fmt + 10, 2), quint32(channels));
    QCOMPARE(le(fmt + 12, 4), quint32(rate));
    // Bytes per second, then bytes per frame below: code 35 gives 44100 * 2 * 16 / 8 = 176400 and
    // 4, code 16 gives 16000 and 1.
    QCOMPARE(le(fmt + 16, 4), quint32(rate * channels * bits / 8));
    QCOMPARE(le(fmt + 20, 2), quint32(channels * bits / 8));
    QCOMPARE(le(fmt + 22, 2), quint32(bits));
    QCOMPARE(wav.info.samplerate, rate);
    QCOMPARE(wav.info.channels, channels);
    // One second of input should give as many frames as the output rate; two frames either way are
    // allowed for rounding when resampling.
    QVERIFY2(std::abs(wav.info.frames - rate) <= 2, qPrintable(QString::number(wav.info.frames)));
    // As data() reaches to the end of the file, equal sizes also show that no other chunk follows
    // the samples.
    QCOMPARE(wav.data().size(), qsizetype(wav.info.frames * channels * bits / 8));

    const double level = rms(wav.samples.data(), wav.samples.size());
    // The level must lie within 500 of 7071, so a wrong gain or a missing stretch of sound fails
    // here even if the header is right.
    QVERIFY2(std::abs(level - kAmplitude / std::sqrt(2.0)) < kAmplitude * 0.05, qPrintable(QString::number(level)));
    if (channels == 2)
      for (std::size_t i = 0; i < wav.samples.size(); i += 2) QCOMPARE(wav.samples[i], wav.samples[i + 1]);
    if (bits == 8) {
      // Unsigned: silence is 128, the tone swings around it.
      const QByteArray data = wav.data();
      double sum = 0;
      int low = 255, high = 0;
      for (char c : data) {
        // Plain char may be signed, which would turn bytes of 128 and above into negative values
        // and spoil the mean and the limits.
        const int v = static_cast<unsigned char>(c);
        sum += v;
        low = std::min(low, v);
        high = std::max(high, v);
      }
      QVERIFY(std::abs(sum / double(data.size()) - 128) < 1.5);
      // A peak of 10000 is about 39 steps of 256, so the bytes should run from about 89 to 167;
      // 100 and 156 leave some margin.
      QVERIFY(low < 100 && high > 156);
    }
  }

  void unknownFormatCodeThrows_data() {
    QTest::addColumn<int>("code");
    // Several of these sit right beside accepted codes: 20 and 21 between 19 and 22, 33 just
    // before 34, 36 just after 35.
    for (int code : {-1, 0, 4, 20, 21, 33, 36, 39}) QTest::addRow("%d", code) << code;
  }
  void unknownFormatCodeThrows() {
    QFETCH(int, code);
    ISpeechAudioFormat format;
    // A known code is set first so that the last check can show that a rejected code leaves the
    // earlier format in place.
    format.setType(34);
    try {
      format.setType(code);
      QFAIL("no exception");
    } catch (const std::runtime_error& e) {
      QCOMPARE(QString::fromUtf8(e.what()), QString("不支持的音频格式：%1").arg(code));
    }
    QCOMPARE(format.Type(), 34);
  }

  void emptyFileIsAValidWav() {
    QTemporaryDir dir;
    TSpFileStream stream;
    stream.Format().setType(17);
    stream.Open(dir.filePath("empty.wav"));
    stream.Close();
    const WavFile wav = readWav(dir.filePath("empty.wav"));
    QVERIFY(wav.raw.startsWith("RIFF"));
    QCOMPARE(wav.info.frames, sf_count_t(0));
    QCOMPARE(wav.info.samplerate, 16000);
    QCOMPARE(wav.info.channels, 2);
    stream.Close();  // closing a closed stream does nothing
  }

  void openRejectsOtherModes() {
    QTemporaryDir dir;
    TSpFileStream stream;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, stream.Open(dir.filePath("a.wav"), 1, false));
    QVERIFY(!stream.isOpen());
    // The mode has to be refused before anything is created, so not even a temporary file may be
    // left in the folder.
    QVERIFY(filesIn(dir.path()).isEmpty());
  }

  void openThrowsWhereNoFileCanBeCreated_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("missing folder") << "/nonexistent-vexlora-folder/sub/a.wav";
    // /proc refuses new files even to root, so this row also fails as intended when the tests run
    // with root rights.
    QTest::newRow("read-only file system") << "/proc/vexlora-test.wav";
    QTest::newRow("target is a folder") << QDir::tempPath();
    QTest::newRow("empty name") << QString();
  }
  void openThrowsWhereNoFileCanBeCreated() {
    QFETCH(QString, path);
    TSpFileStream stream;
    try {
      stream.Open(path, SSFMCreateForWrite, false);
      QFAIL("no exception");
    } catch (const std::runtime_error& e) {
      const QString message = QString::fromUtf8(e.what());
      QVERIFY2(message.startsWith(QString("无法创建文件“%1”：").arg(path)), qPrintable(message));
      // The prefix check alone would pass with nothing after the colon; the message must be longer
      // than its prefix.
      QVERIFY2(message.size() > QString("无法创建文件“%1”：").arg(path).size(), "the reason is missing");
    }
    QVERIFY(!stream.isOpen());
  }

  // An unfinished file never touches what is already there, whichever way it ends.
  void unfinishedFileLeavesTargetIntact_data() {
    QTest::addColumn<QString>("ending");
    QTest::newRow("discard") << "discard";
    QTest::newRow("stream destroyed") << "destroy";
    QTest::newRow("opened again elsewhere") << "reopen";
  }
  void unfinishedFileLeavesTargetIntact() {
    QFETCH(QString, ending);
    QTemporaryDir dir;
    const QString target = dir.filePath("old.wav");
    const QByteArray old("not a wav file, but precious\n");
    writeBytes(target, old);

    // Held by pointer so that the "destroy" ending can end the stream's life in the middle of the
    // test.
    auto stream = std::make_unique<SoundFileStream>();
    stream->open(target, AudioFormat::ofCode(22), {});
    const QString temporary = stream->writeQueue().writer()->temporaryFileName();
    // A rename can replace a file in one step only within one file system, so the temporary file
    // must be in the target's own folder.
    QCOMPARE(QFileInfo(temporary).absolutePath(), QFileInfo(target).absolutePath());
    QVERIFY(QFileInfo(temporary).fileName().startsWith(".old.wav."));
    const auto samples = TestSupport::tone(22050, 0.5, 440, kAmplitude);
    stream->writeQueue().writer()->write(samples.data(), samples.size(), 22050);
    QVERIFY(QFile::exists(temporary));
    QCOMPARE(bytesOf(target), old);

    if (ending == "discard") {
      stream->discard();
      QVERIFY(!stream->isOpen());
      stream->close();  // nothing left to close
    } else if (ending == "destroy") {
      stream.reset();
    } else {
      // Opening a second file drops the unfinished first one without saving it; only other.wav is
      // completed.
      stream->open(dir.filePath("other.wav"), AudioFormat::ofCode(22), {});
      stream->close();
    }
    QCOMPARE(bytesOf(target), old);
    QStringList expected{"old.wav"};
    if (ending == "reopen") expected.append("other.wav");
    QCOMPARE(filesIn(dir.path()), expected);
  }

  void commitReplacesExistingFileAndKeepsItsPermissions() {
    QTemporaryDir dir;
    const QString target = dir.filePath("out.wav");
    // Much longer than the new file of about 8000 bytes, so old content that was overwritten but
    // not cut off would show in the size check.
    writeBytes(target, QByteArray(100000, 'x'));
    QVERIFY(::chmod(QFile::encodeName(target).constData(), 0640) == 0);

    SoundFileStream stream;
    stream.open(target, AudioFormat::ofCode(18), {});
    const auto samples = TestSupport::tone(16000, 0.25, 440, kAmplitude);
    stream.writeQueue().writer()->write(samples.data(), samples.size(), 16000);
    stream.close();

    const WavFile wav = readWav(target);
    QCOMPARE(wav.info.frames, sf_count_t(4000));
    QCOMPARE(wav.data().size(), 8000);
    QVERIFY(wav.raw.size() < 8000 + 200);  // nothing of the old content is left
    struct stat st;
    QVERIFY(::stat(QFile::encodeName(target).constData(), &st) == 0);
    // The mask removes the file type bits and keeps the permissions. 0640 differs from the 0644 a
    // new file gets under the common umask 022, so a match means the mode was carried over.
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    QCOMPARE(filesIn(dir.path()), QStringList{"out.wav"});
  }

  void symbolicLinkTargetReplacesTheFileItPointsTo() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("real"));
    const QString real = dir.filePath("real/voice.wav"), link = dir.filePath("link.wav");
    writeBytes(real, "old");
    QVERIFY(QFile::link(real, link));

    SoundFileStream stream;
    stream.open(link, AudioFormat::ofCode(22), {});
    const auto samples = TestSupport::tone(22050, 0.1, 440, kAmplitude);
    stream.writeQueue().writer()->write(samples.data(), samples.size(), 22050);
    stream.close();

    // Replacing the link itself would leave a plain file here and the old content in
    // real/voice.wav.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readWav(real).info.frames, sf_count_t(samples.size()));
    QCOMPARE(filesIn(dir.filePath("real")), QStringList{"voice.wav"});
  }

  // Each block's rate may differ; the resampler's tail is written before the
  // rate changes, so the tone goes on without a gap.
  void inputRateMayChangeBetweenBlocks() {
    QTemporaryDir dir;
    const QString path = dir.filePath("mixed.wav");
    WavFileWriter writer(path, AudioFormat::ofCode(18));
    QCOMPARE(writer.targetFileName(), path);
    for (int rate : {22050, 16000, 44100, 8000}) {
      const auto samples = TestSupport::tone(rate, 0.5, 500, kAmplitude);  // whole periods: each block ends where the next starts
      writer.write(samples.data(), samples.size(), rate);
    }
    writer.commit();
    QVERIFY(!writer.isOpen());
    // Four blocks of half a second at 16000 Hz make 32000 frames, whatever their input rates; the
    // 8 frames allow for rounding at the rate changes.
    QVERIFY(std::abs(std::int64_t(writer.framesWritten()) - 32000) <= 8);

    const WavFile wav = readWav(path);
    QCOMPARE(sf_count_t(writer.framesWritten()), wav.info.frames);
    // Each window is 160 samples, 10 ms or five periods of the 500 Hz tone, with a normal level of
    // about 7071. The limit of 6000 is missed once roughly 45 of the 160 samples are silent, so a
    // gap at a rate change stands out. A shorter rest at the end is not measured.
    for (std::size_t at = 0; at + 160 <= wav.samples.size(); at += 160) {
      const double level = rms(wav.samples.data() + at, 160);
      QVERIFY2(level > kAmplitude * 0.6, qPrintable(QString("quiet at %1 ms: %2").arg(at / 16).arg(level)));
    }
  }

  void writeErrorThrowsAndKeepsTargetIntact() {
    // Declared before the stream, so it is destroyed after it and the mount outlives the writer.
    TmpfsMount disk("size=64k");
    if (!disk.mounted) QSKIP("cannot mount a small tmpfs here (needs root)");
    const QString target = disk.dir.filePath("out.wav");
    const QByteArray old(4096, 'o');
    writeBytes(target, old);

    SoundFileStream stream;
    stream.open(target, AudioFormat::ofCode(35), {});  // 176 KB a second: the disk is full within the first second
    const auto samples = TestSupport::tone(22050, 0.05, 440, kAmplitude);
    QString message;
    try {
      // A block is about 8820 bytes once converted to 44100 Hz stereo, and some 60 KB are free
      // beside the old file. Forty blocks come to about 350 KB, far more than fits.
      for (int i = 0; i < 40; ++i) stream.writeQueue().writer()->write(samples.data(), samples.size(), 22050);
    } catch (const std::runtime_error& e) {
      message = QString::fromUtf8(e.what());
    }
    // If no write threw, the message is still empty and this check fails.
    QVERIFY2(message.startsWith(QString("写入文件“%1”失败：").arg(target)), qPrintable(message));
    QVERIFY(!stream.isOpen());
    QCOMPARE(filesIn(disk.dir.path()), QStringList{"out.wav"});  // the partial file is gone at once
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, stream.writeQueue().writer()->write(samples.data(), samples.size(), 22050));
    // close() must report the earlier write error again with the same text, so a caller that looks
    // only at close() still learns that the file was not saved.
    try {
      stream.close();
      QFAIL("closing a failed file did not throw");
    } catch (const std::runtime_error& e) {
      QCOMPARE(QString::fromUtf8(e.what()), message);
    }
    QCOMPARE(bytesOf(target), old);
    QCOMPARE(filesIn(disk.dir.path()), QStringList{"out.wav"});
  }

  // The file is complete but cannot take the target's name: commit() throws
  // and nothing is left behind.
  void commitErrorThrowsAndRemovesTheFile() {
    QTemporaryDir dir;
    const QString target = dir.filePath("out.wav");
    const AudioFormat& format = AudioFormat::ofCode(22);
    WavFileWriter writer(target, format);
    const auto samples = TestSupport::tone(16000, 0.2, 440, kAmplitude);
    writer.write(samples.data(), samples.size(), 16000);
    // Something else takes the name meanwhile: a folder that is not empty.
    QVERIFY(QDir(dir.path()).mkpath("out.wav/inside"));
    try {
      writer.commit();
      QFAIL("no exception");
    } catch (const std::runtime_error& e) {
      QVERIFY2(QString::fromUtf8(e.what()).startsWith(QString("无法保存文件“%1”：").arg(target)), e.what());
    }
    QVERIFY(!writer.isOpen());
    // A second commit() after the failure must throw too and not pass for a success.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, writer.commit());
    // Folders are included here, unlike in filesIn(), because out.wav is now a folder; a leftover
    // temporary file would appear as a second entry.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"out.wav"});
    QVERIFY(QFileInfo::exists(target + "/inside"));
  }
};

QTEST_GUILESS_MAIN(TestWavExport)
#include "tst_wav_export.moc"
