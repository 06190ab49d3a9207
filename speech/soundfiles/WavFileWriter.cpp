#include "WavFileWriter.h"

#include <algorithm>

#include "AudioFormat.h"
#include "InterruptCleanup.h"
#include "Mp3FileEncoder.h"
#include "OneLine.h"
#include "OpusFileEncoder.h"
#include "OutputTarget.h"
#include "SystemErrorText.h"
#include "Resampler.h"
#include "SoundFileDescriptorIo.h"
#include "SoundFileType.h"
#include "SpeechFailure.h"
#include "WavPcmHeader.h"
#include "WriteFully.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sndfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vexlora {

namespace {

// Frames handed to a compressed type's encoder per call (see writeFrames).
constexpr int kEncoderFrames = 2048;

SpeechFailure fileError(const char* pattern, const QString& fileName, const QString& reason) {
  return SpeechFailure(SpeechError::OutputFile,
                       QCoreApplication::translate("Vexlora::WavFileWriter", pattern).arg(fileName, reason));
}

// ".NAME.XXXXXX.part" beside the target, NAME shortened so the whole name
// stays within the 255 bytes a file name may have.
QByteArray temporaryPathFor(const QFileInfo& target) {
  QByteArray name = QFile::encodeName(target.fileName());
  if (name.size() > 200) {
    qsizetype cut = 200;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // keep UTF-8 whole
    name.truncate(cut);
  }
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QByteArray random(6, '\0');
  for (char& c : random) c = kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
  return QFile::encodeName(target.absolutePath()) + "/." + name + "." + random + ".part";
}

}  // namespace

struct WavFileWriter::Impl {
  enum class State { Open, Failed, Committed, Discarded };

  QString target;           // the name as given, for messages
  QByteArray targetPath;    // the file that is replaced (a symbolic link is followed)
  QByteArray temporaryPath;
  int fd = -1;
  int cleanupTicket = -1;  // the temporary file is removed if the program is interrupted
  bool streaming = false;  // writing to a descriptor we do not own (standard output)
  int streamBits = 16;
  std::uint64_t streamedBytes = 0;
  std::unique_ptr<SoundFileDescriptorIo> io;  // what libsndfile and the encoders write through
  SNDFILE* file = nullptr;
  std::unique_ptr<SoundEncoder> encoder;  // MP3 and Opus: their own libraries instead of libsndfile
  int outRate = 0;
  int channels = 0;
  bool plainWav = true;  // the RF64 header is rewritten as plain WAV at the end
  std::unique_ptr<Resampler> resampler;
  std::vector<std::int16_t> resampled;
  std::vector<std::int16_t> interleaved;
  std::uint64_t frames = 0;
  std::atomic<State> state = State::Open;  // read by isOpen() from the owner's thread
  std::string failure;  // why the writer failed, repeated by later calls

  void create(const AudioFormat& format, const SoundFileType& type, const SoundFileTags& tags);
  void setTags(const SoundFileTags& tags);
  void createStream(int descriptor, const AudioFormat& format);
  void writeStream(const std::int16_t* data, std::size_t items);
  void finishStream();
  void writeFrames(const std::int16_t* samples, std::size_t count);
  void flushResampler();
  // False when `abandoned` was set before the fsync or the rename.
  bool finish(const std::atomic<bool>* abandoned);
  void closeAndRemove();
  void checkOpen() const;
  // Throws the first write the system refused, if any.
  void checkWritten() const;
  [[noreturn]] void fail(const std::string& message);
};

void WavFileWriter::Impl::create(const AudioFormat& format, const SoundFileType& type,
                                 const SoundFileTags& tags) {
  outRate = type.fileRate(format.sampleRate);
  channels = format.channels;
  plainWav = type.kind() == SoundFileType::Kind::Wav;

  // Only a regular file the user may write is replaced (a symbolic link is
  // followed), checked before anything is rendered.
  OutputTarget::Refusal refusal;
  const QString replaced = OutputTarget::check(target, refusal);
  if (replaced.isEmpty()) throw fileError("无法创建文件“%1”：%2", target, refusal.reason);
  const QFileInfo info(replaced);
  targetPath = QFile::encodeName(replaced);

  // Created exclusively, with the permissions of any new file (umask).
  for (int attempt = 0; fd < 0; ++attempt) {
    const QByteArray path = temporaryPathFor(info);
    fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      temporaryPath = path;
      cleanupTicket = InterruptCleanup::remember(path);
    } else if (errno != EEXIST || attempt == 100)
      throw fileError("无法创建文件“%1”：%2", target, systemErrorText(errno));
  }
  try {
    // A file that is replaced keeps its permissions.
    struct stat existing;
    if (::stat(targetPath.constData(), &existing) == 0 && ::fchmod(fd, existing.st_mode & 07777) != 0)
      throw fileError("无法创建文件“%1”：%2", target, systemErrorText(errno));

    io = std::make_unique<SoundFileDescriptorIo>(fd);
    if (type.kind() == SoundFileType::Kind::Mp3 || type.kind() == SoundFileType::Kind::Opus) {
      try {
        if (type.kind() == SoundFileType::Kind::Mp3)
          encoder = std::make_unique<Mp3FileEncoder>(*io, outRate, channels, tags);
        else
          encoder = std::make_unique<OpusFileEncoder>(*io, outRate, channels, type.kbitsPerSecond(channels), tags);
      } catch (const std::exception& e) {
        throw fileError("无法创建文件“%1”：%2", target, QString::fromUtf8(e.what()));
      }
      checkWritten();
      return;
    }
    // WAV is RF64 that falls back to a plain RIFF/WAVE header while the data
    // fits in 4 GiB: small files are ordinary WAV, long ones stay correct.
    SF_INFO sfInfo{};
    sfInfo.samplerate = outRate;
    sfInfo.channels = channels;
    sfInfo.format = type.sndfileFormat(format.bitsPerSample);
    file = io->open(sfInfo);
    checkWritten();
    if (!file) throw fileError("无法创建文件“%1”：%2", target, QString::fromUtf8(sf_strerror(nullptr)));
    if (plainWav && sf_command(file, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE) != SF_TRUE)
      throw fileError("无法创建文件“%1”：%2", target, QString::fromUtf8(sf_strerror(file)));
    // The encoder's setting; the command reports failure through sf_error.
    double level = type.compressionLevel();
    if (level >= 0) sf_command(file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    if (sf_error(file) != SF_ERR_NO_ERROR)
      throw fileError("无法创建文件“%1”：%2", target, QString::fromUtf8(sf_strerror(file)));
    // Tags go into the headers the encoders write with the first audio.
    if (type.takesTags()) setTags(tags);
  } catch (...) {
    closeAndRemove();
    throw;
  }
}

void WavFileWriter::Impl::setTags(const SoundFileTags& tags) {
  // Each tag is one line: a control character from a chapter title or a file
  // name would show as garbage in players (a NUL would even cut the tag).
  const auto set = [this](int which, const QString& text) {
    const QString value = OneLine::of(text);
    if (value.isEmpty()) return;
    if (sf_set_string(file, which, value.toUtf8().constData()) != 0)
      throw fileError("无法创建文件“%1”：%2", target, QString::fromUtf8(sf_strerror(file)));
  };
  set(SF_STR_TITLE, tags.title);
  set(SF_STR_ARTIST, tags.artist);
  set(SF_STR_ALBUM, tags.album);
  if (tags.track > 0) set(SF_STR_TRACKNUMBER, QString::number(tags.track));
}

void WavFileWriter::Impl::writeFrames(const std::int16_t* samples, std::size_t count) {
  if (count == 0) return;
  const std::int16_t* data = samples;
  if (channels == 2) {
    interleaved.resize(count * 2);
    for (std::size_t i = 0; i < count; ++i) interleaved[2 * i] = interleaved[2 * i + 1] = samples[i];
    data = interleaved.data();
  }
  const auto items = static_cast<sf_count_t>(count) * channels;
  if (streaming) {
    writeStream(data, std::size_t(items));
    frames += count;
    return;
  }
  if (encoder) {
    try {
      encoder->write(data, count);
    } catch (const std::exception& e) {
      throw fileError("写入文件“%1”失败：%2", target, QString::fromUtf8(e.what()));
    }
    checkWritten();
    frames += count;
    return;
  }
  // The encoders get short runs: when an Ogg Vorbis file's first write fails
  // (a full disk), libsndfile 1.2.0 sets the stream up again as it closes
  // and loses the first one's memory; a short first run stays in the
  // encoder and is always taken.
  const sf_count_t run = plainWav ? items : sf_count_t(kEncoderFrames) * channels;
  for (sf_count_t done = 0; done < items; done += run) {
    const sf_count_t n = std::min(run, items - done);
    const sf_count_t written = sf_write_short(file, data + done, n);
    checkWritten();
    if (written != n) throw fileError("写入文件“%1”失败：%2", target, QString::fromUtf8(sf_strerror(file)));
  }
  frames += count;
}

void WavFileWriter::Impl::flushResampler() {
  if (!resampler) return;
  resampled.clear();
  resampler->flush(resampled);
  writeFrames(resampled.data(), resampled.size());
}

// Completes the header, puts the data on disk and renames the file over the
// target.
bool WavFileWriter::Impl::finish(const std::atomic<bool>* abandoned) {
  const auto givenUp = [abandoned] { return abandoned && abandoned->load(); };
  flushResampler();
  if (streaming) {
    finishStream();
    return true;
  }
  if (encoder) {
    try {
      encoder->finish();
    } catch (const std::exception& e) {
      throw fileError("写入文件“%1”失败：%2", target, QString::fromUtf8(e.what()));
    }
    encoder.reset();
    checkWritten();
  } else {
    const int closed = sf_close(file);
    file = nullptr;
    checkWritten();  // the encoders write what they still hold as they close
    if (closed != 0) throw fileError("写入文件“%1”失败：%2", target, QString::fromUtf8(sf_error_number(closed)));
  }
  if (plainWav && !rewriteAsPlainPcmHeader(fd)) throw fileError("写入文件“%1”失败：%2", target, systemErrorText(errno));
  if (givenUp()) return false;
  if (::fsync(fd) != 0) throw fileError("写入文件“%1”失败：%2", target, systemErrorText(errno));
  const int closeResult = ::close(fd);
  fd = -1;
  if (closeResult != 0) throw fileError("写入文件“%1”失败：%2", target, systemErrorText(errno));
  if (givenUp()) return false;
  if (::rename(temporaryPath.constData(), targetPath.constData()) != 0)
    throw fileError("无法保存文件“%1”：%2", target, systemErrorText(errno));
  InterruptCleanup::forget(cleanupTicket);
  cleanupTicket = -1;
  return true;
}

void WavFileWriter::Impl::closeAndRemove() {
  // Cleanup after an error or on discard: the file is thrown away, so what
  // close and unlink say about it no longer matters.
  if (file) sf_close(file);
  file = nullptr;
  encoder.reset();
  if (fd >= 0 && !streaming) ::close(fd);
  fd = -1;
  if (!temporaryPath.isEmpty()) ::unlink(temporaryPath.constData());
  InterruptCleanup::forget(cleanupTicket);
  cleanupTicket = -1;
}

// --- Streaming to a descriptor (standard output) --------------------------

namespace {

void put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (v >> (8 * i)) & 0xff;
}

constexpr std::uint32_t kUnknownSize = 0xFFFFFFFF;

}  // namespace

void WavFileWriter::Impl::createStream(int descriptor, const AudioFormat& format) {
  outRate = format.sampleRate;
  channels = format.channels;
  const int bits = streamBits = format.bitsPerSample;
  fd = descriptor;
  streaming = true;
  unsigned char header[44];
  std::memcpy(header, "RIFF", 4);
  put32(header + 4, kUnknownSize);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  put32(header + 16, 16);
  header[20] = 1, header[21] = 0;  // PCM
  header[22] = static_cast<unsigned char>(channels), header[23] = 0;
  put32(header + 24, std::uint32_t(outRate));
  put32(header + 28, std::uint32_t(outRate * channels * bits / 8));
  header[32] = static_cast<unsigned char>(channels * bits / 8), header[33] = 0;
  header[34] = static_cast<unsigned char>(bits), header[35] = 0;
  std::memcpy(header + 36, "data", 4);
  put32(header + 40, kUnknownSize);
  int error = 0;
  if (writeFully(fd, header, sizeof header, &error) < sizeof header) throw fileError("写入“%1”失败：%2", target, systemErrorText(error));
}

void WavFileWriter::Impl::writeStream(const std::int16_t* data, std::size_t items) {
  std::vector<unsigned char> bytes;
  const bool eightBit = streamBits == 8;
  bytes.resize(items * (eightBit ? 1 : 2));
  for (std::size_t i = 0; i < items; ++i) {
    const auto sample = static_cast<std::uint16_t>(data[i]);
    if (eightBit) {
      bytes[i] = static_cast<unsigned char>((sample >> 8) ^ 0x80);  // unsigned, as WAV keeps 8-bit samples
    } else {
      bytes[2 * i] = sample & 0xff;
      bytes[2 * i + 1] = sample >> 8;
    }
  }
  int error = 0;
  if (writeFully(fd, bytes.data(), bytes.size(), &error) < bytes.size()) throw fileError("写入“%1”失败：%2", target, systemErrorText(error));
  streamedBytes += bytes.size();
}

// Where the descriptor is a regular file (standard output redirected to a
// file), the sizes are filled in now; a pipe keeps the unknown sizes.
void WavFileWriter::Impl::finishStream() {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || streamedBytes > kUnknownSize - 36) return;
  if (::fcntl(fd, F_GETFL) & O_APPEND) return;  // pwrite would append, not patch
  const off_t start = ::lseek(fd, 0, SEEK_CUR) - off_t(streamedBytes) - 44;
  if (start < 0) return;
  unsigned char size[4];
  put32(size, std::uint32_t(streamedBytes + 36));
  bool written = ::pwrite(fd, size, 4, start + 4) == 4;
  put32(size, std::uint32_t(streamedBytes));
  written = written && ::pwrite(fd, size, 4, start + 40) == 4;
  if (!written) throw fileError("写入“%1”失败：%2", target, systemErrorText(errno));
}

// --- Common to both ----------------------------------------------------------

void WavFileWriter::Impl::checkWritten() const {
  if (io && io->error()) throw fileError("写入文件“%1”失败：%2", target, systemErrorText(io->error()));
}

void WavFileWriter::Impl::checkOpen() const {
  switch (state) {
    case State::Open: return;
    case State::Failed: throw std::runtime_error(failure);
    case State::Committed:
    case State::Discarded: throw fileError("写入文件“%1”失败：%2", target, QStringLiteral("文件已关闭"));
  }
}

void WavFileWriter::Impl::fail(const std::string& message) {
  closeAndRemove();
  state = State::Failed;
  failure = message;
  throw std::runtime_error(message);
}

WavFileWriter::WavFileWriter(const QString& targetFileName, const AudioFormat& format)
    : WavFileWriter(targetFileName, format, SoundFileType::wav(), SoundFileTags{}) {}

WavFileWriter::WavFileWriter(const QString& targetFileName, const AudioFormat& format,
                             const SoundFileType& type, const SoundFileTags& tags)
    : d(std::make_unique<Impl>()) {
  d->target = targetFileName;
  d->create(format, type, tags);
}

WavFileWriter::WavFileWriter(int descriptor, const QString& name, const AudioFormat& format)
    : d(std::make_unique<Impl>()) {
  d->target = name;
  d->createStream(descriptor, format);
}

WavFileWriter::~WavFileWriter() { discard(); }

void WavFileWriter::write(const std::int16_t* samples, std::size_t count, int sampleRate) {
  d->checkOpen();
  if (count == 0) return;
  try {
    if (!d->resampler || d->resampler->inRate() != sampleRate) {
      d->flushResampler();
      d->resampler = std::make_unique<Resampler>(sampleRate, d->outRate);
    }
    if (d->resampler->passesThrough()) {
      d->writeFrames(samples, count);
      return;
    }
    d->resampled.clear();
    d->resampler->process(samples, count, d->resampled);
    d->writeFrames(d->resampled.data(), d->resampled.size());
  } catch (const std::exception& e) {
    d->fail(e.what());
  }
}

void WavFileWriter::commit() {
  d->checkOpen();
  try {
    d->finish(nullptr);
  } catch (const std::exception& e) {
    d->fail(e.what());
  }
  d->state = Impl::State::Committed;
}

bool WavFileWriter::commitUnless(const std::atomic<bool>& abandoned) {
  if (abandoned) {
    discard();
    return false;
  }
  d->checkOpen();
  bool completed = false;
  try {
    completed = d->finish(&abandoned);
  } catch (const std::exception& e) {
    d->fail(e.what());
  }
  if (!completed) {
    d->closeAndRemove();
    d->state = Impl::State::Discarded;
    return false;
  }
  d->state = Impl::State::Committed;
  return true;
}

void WavFileWriter::discard() {
  if (d->state != Impl::State::Open) return;
  d->closeAndRemove();
  d->state = Impl::State::Discarded;
}

bool WavFileWriter::isOpen() const { return d->state == Impl::State::Open; }

QString WavFileWriter::targetFileName() const { return d->target; }

QString WavFileWriter::temporaryFileName() const { return QFile::decodeName(d->temporaryPath); }

std::uint64_t WavFileWriter::framesWritten() const { return d->frames; }

}  // namespace Vexlora
