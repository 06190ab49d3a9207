// Reading and writing whole text files, never damaging the file on failure.
#include "TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "LineBreaks.h"
#include "MemoText.h"
#include "OutputTarget.h"
#include "SystemErrorText.h"
#include "TextFileCodec.h"

namespace Vexlora {
namespace {

QString fullPath(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

[[noreturn]] void fail(const char* what, const QString& path, const QString& reason) {
  throw std::runtime_error(QStringLiteral("%1 \"%2\". %3").arg(QLatin1String(what), fullPath(path), reason).toStdString());
}

QString systemReason(int error) { return systemErrorText(error); }

// Why a QSaveFile call failed: errno, cleared before the call, names the
// system's reason; Qt's own text (English) only when there is none.
QString reasonOf(const QFileDevice& file) { return errno != 0 ? systemErrorText(errno) : file.errorString(); }

// The text's length with each line break counted as the file wrote it: a CR
// LF pair as two, a lone CR or LF as one (the document text holds all of them
// as CR LF).
qsizetype lengthAsInFile(const DecodedText& decoded) {
  if (!decoded.mixedBreaks.isEmpty())
    return decoded.text.size() - decoded.mixedBreaks.size() + decoded.mixedBreaks.count('b');
  if (decoded.lineBreak == LineBreak::CrLf) return decoded.text.size();
  return decoded.text.size() - LineBreaks::count(decoded.text);
}

[[noreturn]] void failOpen(const QString& path, int error) { fail("Cannot open file", path, systemReason(error)); }

// No encoding here spends more than 4 bytes on a UTF-16 code unit (GB18030's
// 4-byte sequences for BMP characters): a file this large always exceeds the
// capacity, and is refused before it is read into memory.
bool certainlyExceedsCapacity(qint64 fileSize) { return fileSize / 4 > kMemoCapacity; }

// The fixed English words come first, as the window has always shown them; the
// explanation after them says what the limit is.
[[noreturn]] void failCapacity() {
  throw std::runtime_error(QStringLiteral("Text exceeds memo capacity. 文件里的文字超过了文本区能容纳的上限（%1 万个字符），无法打开。")
                               .arg(kMemoCapacity / 10000)
                               .toStdString());
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

void refuseUnlessRegular(const QString& path, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) failOpen(path, EISDIR);
  if (!S_ISREG(st.st_mode)) fail("Cannot open file", path, QStringLiteral("这不是普通文件，而是管道、设备或套接字"));
}

// Only regular files are read. A pipe, a device or a socket could keep the
// reader waiting for ever (a FIFO without a writer blocks the open itself):
// the open does not wait, and the kind is checked before any read.
QByteArray readAll(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  FileDescriptor fd(::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) failOpen(path, errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) failOpen(path, errno);
  refuseUnlessRegular(path, st);
  if (certainlyExceedsCapacity(st.st_size)) failCapacity();

  QByteArray bytes;
  // Most regular files announce their size; /proc files say 0. A file that
  // has nothing to read yet (/proc/kmsg) fails with EAGAIN instead of waiting.
  qsizetype chunk = st.st_size > 0 ? qsizetype(st.st_size) + 1 : 64 * 1024;
  for (;;) {
    if (certainlyExceedsCapacity(bytes.size())) failCapacity();
    const qsizetype used = bytes.size();
    bytes.resize(used + chunk);
    const ssize_t got = ::read(fd.get(), bytes.data() + used, size_t(chunk));
    if (got < 0) {
      if (errno == EINTR) {
        bytes.resize(used);
        continue;
      }
      failOpen(path, errno);
    }
    bytes.resize(used + got);
    if (got == 0) break;
    chunk = std::max<qsizetype>(64 * 1024, used / 2);
  }
  return bytes;
}

}  // namespace

void TextFile::requireRegularFile(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) failOpen(path, errno);
  refuseUnlessRegular(path, st);
}

DecodedText TextFile::read(const QString& path) {
  const QByteArray bytes = readAll(path);
  DecodedText decoded = TextFileCodec::decode(bytes, TextFileCodec::systemAnsiEncoding());
  if (lengthAsInFile(decoded) > kMemoCapacity) failCapacity();
  return decoded;
}

void TextFile::write(const QString& path, const QString& text, const TextEncoding& encoding) {
  TextFileFormat format;
  format.encoding = encoding;
  write(path, text, format);
}

void TextFile::write(const QString& path, const QString& text, const TextFileFormat& format) {
  const QByteArray bytes = TextFileCodec::encode(text, format);
  OutputTarget::Refusal refusal;
  const QString target = OutputTarget::check(path, refusal);
  if (target.isEmpty())
    fail("Cannot create file", path, refusal.error ? systemReason(refusal.error) : refusal.reason);
  QSaveFile file(target);
  errno = 0;
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) fail("Cannot create file", path, reasonOf(file));
  // Written straight to the descriptor: QSaveFile reports a failed write
  // (a full disk) as "Unknown error", errno has the reason.
  for (qsizetype done = 0; done < bytes.size();) {
    const ssize_t n = ::write(file.handle(), bytes.constData() + done, size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      file.cancelWriting();
      fail("Cannot create file", path, systemReason(error));
    }
    done += n;
  }
  errno = 0;
  if (!file.commit()) fail("Cannot create file", path, reasonOf(file));
}

}  // namespace Vexlora
