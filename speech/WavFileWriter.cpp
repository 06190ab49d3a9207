/*
 * Writes 16-bit mono samples to a sound file that takes its target name only when it is complete.
 * The constructor creates a temporary file beside the target, write() resamples to the output rate
 * and passes the frames to libsndfile, and commit() finishes the file and renames it over the
 * target. The state leaves Open once, for Failed, Committed or Discarded, and from then on write()
 * and commit() throw. Destroying a writer that is still open discards its file, so an existing
 * target stays as it was.
 */
#include "WavFileWriter.h"

#include "Resampler.h"
#include "WavPcmHeader.h"
#include "SpeechLib_TLB.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sndfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vexlora {

namespace {

QString systemErrorText(int error) {
  char buffer[256];
  // Relies on the GNU strerror_r, which returns the text and may leave buffer unused; the POSIX
  // variant returns an int.
  return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

std::runtime_error fileError(const char* pattern, const QString& fileName, const QString& reason) {
  return std::runtime_error(QString::fromUtf8(pattern).arg(fileName, reason).toStdString());
}

// ".NAME.XXXXXX.part" beside the target, NAME shortened so the whole name
// stays within the 255 bytes a file name may have.
QByteArray temporaryPathFor(const QFileInfo& target) {
  QByteArray name = QFile::encodeName(target.fileName());
  if (name.size() > 200) {
    // The dots, the six random characters and ".part" add 13 bytes, so 200 bytes of name make 213.
    // If a three-byte character fills bytes 198 to 200, name[200] is a continuation byte and the
    // cut moves back to 198.
    qsizetype cut = 200;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // keep UTF-8 whole
    name.truncate(cut);
  }
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QByteArray random(6, '\0');
  // sizeof also counts the terminating NUL; without the - 1 it could be drawn into the name.
  // bounded() excludes its limit, so the index runs from 0 to 61.
  for (char& c : random) c = kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
  return QFile::encodeName(target.absolutePath()) + "/." + name + "." + random + ".part";
}

}  // namespace

struct WavFileWriter::Impl {
  enum class State { Open, Failed, Committed, Discarded };

  QString target;           // the name as given, for messages
  QByteArray targetPath;    // the file that is replaced (a symbolic link is followed)
  QByteArray temporaryPath;
  // Owned here and not by libsndfile, -1 when closed. finish() still needs it after sf_close().
  int fd = -1;
  SNDFILE* file = nullptr;
  int outRate = 0;
  int channels = 0;
  std::unique_ptr<Resampler> resampler;
  std::vector<std::int16_t> resampled;
  std::vector<std::int16_t> interleaved;
  // Counted at the output rate, one per frame whether mono or stereo.
  std::uint64_t frames = 0;
  State state = State::Open;
  std::string failure;  // why the writer failed, repeated by later calls

  void create(const ISpeechAudioFormat& format);
  void writeFrames(const std::int16_t* samples, std::size_t count);
  void flushResampler();
  void finish();
  void closeAndRemove();
  void checkOpen() const;
  [[noreturn]] void fail(const std::string& message);
};

void WavFileWriter::Impl::create(const ISpeechAudioFormat& format) {
  outRate = format.sampleRate();
  channels = format.channels();
  const int encoding = format.bitsPerSample() == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16;

  QFileInfo info(target);
  if (target.isEmpty()) throw fileError("无法创建文件“%1”：%2", target, systemErrorText(ENOENT));
  if (info.isSymLink()) {  // replace the file the link leads to, through any chain of links
    // A link whose target does not exist has no canonical path; symLinkTarget() then says where
    // the new file goes, and the link itself stays.
    const QString canonical = info.canonicalFilePath();
    info = QFileInfo(canonical.isEmpty() ? info.symLinkTarget() : canonical);
  }
  if (info.isDir()) throw fileError("无法创建文件“%1”：%2", target, systemErrorText(EISDIR));
  targetPath = QFile::encodeName(info.absoluteFilePath());

  // Created exclusively, with the permissions of any new file (umask).
  for (int attempt = 0; fd < 0; ++attempt) {
    const QByteArray path = temporaryPathFor(info);
    fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Set only after the exclusive open succeeded, so closeAndRemove() cannot unlink a file that
    // someone else created. A name already taken gets new random letters, up to 101 tries; another
    // error is reported at once.
    if (fd >= 0) temporaryPath = path;
    else if (errno != EEXIST || attempt == 100)
      throw fileError("无法创建文件“%1”：%2", target, systemErrorText(errno));
  }
  try {
    // A file that is replaced keeps its permissions.
    struct stat existing;
    // When there is no target yet, stat() fails and the permissions from the umask stay.
    if (::stat(targetPath.constData(), &existing) == 0 && ::fchmod(fd, existing.st_mode & 07777) != 0)
      throw fileError("无法创建文件“%1”：%2", target, systemErrorText(errno));

    // RF64 that falls back to a plain RIFF/WAVE header while the data fits in
    // 4 GiB: small files are ordinary WAV, long ones stay correct.
    SF_INFO sfInfo{};
    sfInfo.samplerate = outRate;
    sfInfo.channels = channels;
    sfInfo.format = SF_FORMAT_RF64 | encoding;
    // SF_FALSE keeps sf_close() from closing fd.
    file = sf_open_fd(fd, SFM_WRITE, &sfInfo, SF_FALSE);
    if (!file) throw fileError("无法创建文件“%1”：%2", target, QString::fromUtf8(sf_strerror(nullptr)));
    if (sf_command(file, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE) != SF_TRUE)
      throw fileError("无法创建文件“%1”：%2", target, QString::fromUtf8(sf_strerror(file)));
  } catch (...) {
    // create() runs inside the constructor, and a constructor that throws gets no destructor call,
    // so the descriptor and the temporary file must be released here.
    closeAndRemove();
    throw;
  }
}

void WavFileWriter::Impl::writeFrames(const std::int16_t* samples, std::size_t count) {
  if (count == 0) return;
  const std::int16_t* data = samples;
  if (channels == 2) {
    interleaved.resize(count * 2);
    // Stereo repeats each mono sample on both sides: 100 samples become 200 items but still count
    // as 100 frames.
    for (std::size_t i = 0; i < count; ++i) interleaved[2 * i] = interleaved[2 * i + 1] = samples[i];
    data = interleaved.data();
  }
  const auto items = static_cast<sf_count_t>(count) * channels;
  // Cleared so that an old errno is not reported as the cause; if it is still 0 after a failure,
  // libsndfile's own text is used.
  errno = 0;
  if (sf_write_short(file, data, items) != items) {
    const QString reason = errno ? systemErrorText(errno) : QString::fromUtf8(sf_strerror(file));
    throw fileError("写入文件“%1”失败：%2", target, reason);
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
void WavFileWriter::Impl::finish() {
  // The order matters. The resampler's remainder has to be written before sf_close() completes the
  // header, the header rewrite and fsync() need fd open, and the data must be on disk before the
  // rename makes it visible under the target's name.
  flushResampler();
  const int closed = sf_close(file);
  // Reset before the result is checked, so that closeAndRemove(), reached through fail(), does not
  // close it a second time. The same holds for fd below.
  file = nullptr;
  if (closed != 0) throw fileError("写入文件“%1”失败：%2", target, QString::fromUtf8(sf_error_number(closed)));
  if (!rewriteAsPlainPcmHeader(fd)) throw fileError("写入文件“%1”失败：%2", target, systemErrorText(errno));
  if (::fsync(fd) != 0) throw fileError("写入文件“%1”失败：%2", target, systemErrorText(errno));
  const int closeResult = ::close(fd);
  fd = -1;
  if (closeResult != 0) throw fileError("写入文件“%1”失败：%2", target, systemErrorText(errno));
  // Both paths lie in the same folder, so the rename replaces the target in one step and a failure
  // leaves the old file there.
  if (::rename(temporaryPath.constData(), targetPath.constData()) != 0)
    throw fileError("无法保存文件“%1”：%2", target, systemErrorText(errno));
}

void WavFileWriter::Impl::closeAndRemove() {
  // Cleanup after an error or on discard: the file is thrown away, so what
  // close and unlink say about it no longer matters.
  if (file) sf_close(file);
  file = nullptr;
  if (fd >= 0) ::close(fd);
  fd = -1;
  if (!temporaryPath.isEmpty()) ::unlink(temporaryPath.constData());
}

void WavFileWriter::Impl::checkOpen() const {
  switch (state) {
    case State::Open: return;
    case State::Failed: throw std::runtime_error(failure);
    case State::Committed:
    case State::Discarded: throw fileError("写入文件“%1”失败：%2", target, QStringLiteral("文件已关闭"));
  }
}

// Makes the failure final: the partial file is removed and the message kept for checkOpen(). It
// does not return, so commit() reaches Committed only after finish() has succeeded.
void WavFileWriter::Impl::fail(const std::string& message) {
  closeAndRemove();
  state = State::Failed;
  failure = message;
  throw std::runtime_error(message);
}

WavFileWriter::WavFileWriter(const QString& targetFileName, const ISpeechAudioFormat& format)
    : d(std::make_unique<Impl>()) {
  d->target = targetFileName;
  d->create(format);
}

WavFileWriter::~WavFileWriter() { discard(); }

void WavFileWriter::write(const std::int16_t* samples, std::size_t count, int sampleRate) {
  d->checkOpen();
  if (count == 0) return;
  try {
    // When the input rate changes, the old resampler is flushed first so that its last samples
    // come before the new audio. For example, 22050 Hz speech followed by 16000 Hz speech causes
    // one switch, while the file keeps its own rate.
    if (!d->resampler || d->resampler->inRate() != sampleRate) {
      d->flushResampler();
      d->resampler = std::make_unique<Resampler>(sampleRate, d->outRate);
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
    d->finish();
  } catch (const std::exception& e) {
    d->fail(e.what());
  }
  d->state = Impl::State::Committed;
}

void WavFileWriter::discard() {
  // After a commit the file belongs to the target, and after a failure fail() has already cleaned
  // up, so the destructor and repeated calls do nothing.
  if (d->state != Impl::State::Open) return;
  d->closeAndRemove();
  d->state = Impl::State::Discarded;
}

bool WavFileWriter::isOpen() const { return d->state == Impl::State::Open; }

QString WavFileWriter::targetFileName() const { return d->target; }

// The path stays set after commit() has renamed the file away from it.
QString WavFileWriter::temporaryFileName() const { return QFile::decodeName(d->temporaryPath); }

// Leaves out what the resampler still holds; a rate change or commit() adds that.
std::uint64_t WavFileWriter::framesWritten() const { return d->frames; }

}  // namespace Vexlora
