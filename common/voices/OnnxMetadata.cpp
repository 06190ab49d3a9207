#include "OnnxMetadata.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <memory>
#include <stdexcept>

#include "SystemErrorReason.h"

namespace Vexlora::Engine {

namespace {

// Protocol buffer wire types.
enum WireType { Varint = 0, Fixed64 = 1, LengthDelimited = 2, Fixed32 = 5 };

// ModelProto.graph and .metadata_props, and the fields of StringStringEntryProto.
constexpr std::uint64_t kGraph = 7;
constexpr std::uint64_t kMetadataProps = 14;
constexpr std::uint64_t kKey = 1;
constexpr std::uint64_t kValue = 2;

// A model's file is untrusted (a folder in the voices folder may come from
// anywhere), and the voice list waits for this reader: whatever the file
// holds, it reads at most this much and gives up early. Real models have a
// dozen top-level fields and a few short metadata entries.
constexpr std::uint64_t kMaxFields = 8192;          // top-level and in entries
constexpr std::size_t kMaxEntries = 1024;           // metadata entries
constexpr std::uint64_t kMaxValueBytes = 64 * 1024;  // one key or value
constexpr std::uint64_t kMaxBytesRead = 4 * 1024 * 1024;
constexpr std::size_t kBufferBytes = 64 * 1024;

[[noreturn]] void unreadable(int error) { throw std::runtime_error("无法读取模型文件（" + systemErrorReason(error) + "）"); }

[[noreturn]] void damaged() { throw std::runtime_error("模型文件不是完整的 ONNX 模型（文件已损坏或不完整）"); }

// An open file descriptor, closed at the end of the scope.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads the file forward through a buffer; a skip beyond the buffer moves
// the position without reading (a model's graph is skipped this way).
class Reader {
 public:
  Reader(int fd, std::uint64_t end) : fd_(fd), end_(end) {}

  bool atEnd() const { return position() >= end_; }
  std::uint64_t position() const { return bufferStart_ + pos_; }

  std::uint64_t varint() {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const unsigned c = byte();
      value |= static_cast<std::uint64_t>(c & 0x7F) << shift;
      if ((c & 0x80) == 0) return value;
    }
    damaged();
  }

  void skip(std::uint64_t bytes) {
    if (bytes > end_ - position()) damaged();
    const std::uint64_t target = position() + bytes;
    if (target <= bufferStart_ + size_) {
      pos_ = static_cast<std::size_t>(target - bufferStart_);
    } else {
      bufferStart_ = target;
      pos_ = size_ = 0;
    }
  }

  std::string bytes(std::uint64_t n) {
    if (n > end_ - position()) damaged();
    if (n > kMaxValueBytes) throw std::runtime_error("模型文件的元数据中有一项长得不合常理（超过 64 KB，文件已损坏或不是语音模型）");
    std::string s;
    s.reserve(static_cast<std::size_t>(n));
    while (s.size() < n) {
      if (pos_ == size_) fill();
      const std::size_t take = std::min<std::size_t>(size_ - pos_, static_cast<std::size_t>(n) - s.size());
      s.append(buffer_ + pos_, take);
      pos_ += take;
    }
    return s;
  }

  void skipField(std::uint64_t wireType) {
    switch (wireType) {
      case Varint: varint(); break;
      case Fixed64: skip(8); break;
      case LengthDelimited: skip(varint()); break;
      case Fixed32: skip(4); break;
      default: damaged();  // groups are not used by ONNX
    }
  }

  // Every field read counts against the cap, wherever it is.
  std::uint64_t tag() {
    if (++fields_ > kMaxFields) throw std::runtime_error("模型文件的字段多得不合常理（文件已损坏或不是语音模型）");
    return varint();
  }

 private:
  unsigned byte() {
    if (pos_ == size_) fill();
    return static_cast<unsigned char>(buffer_[pos_++]);
  }

  void fill() {
    bufferStart_ += size_;
    pos_ = size_ = 0;
    if (bufferStart_ >= end_) damaged();
    if (bytesRead_ >= kMaxBytesRead) throw std::runtime_error("模型文件的元数据大得不合常理（文件已损坏或不是语音模型）");
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kBufferBytes, end_ - bufferStart_));
    ssize_t n;
    do {
      n = ::pread(fd_, buffer_, want, static_cast<off_t>(bufferStart_));
    } while (n < 0 && errno == EINTR);
    if (n < 0) unreadable(errno);
    if (n == 0) damaged();  // shorter than it was a moment ago
    size_ = static_cast<std::size_t>(n);
    bytesRead_ += size_;
  }

  int fd_;
  std::uint64_t end_;
  char buffer_[kBufferBytes];
  std::uint64_t bufferStart_ = 0;  // file offset of buffer_[0]
  std::size_t pos_ = 0;
  std::size_t size_ = 0;
  std::uint64_t bytesRead_ = 0;
  std::uint64_t fields_ = 0;
};

void readEntry(Reader& in, std::uint64_t length, OnnxMetadata& out) {
  if (length > 2 * kMaxValueBytes + 32) throw std::runtime_error("模型文件的元数据中有一项长得不合常理（超过 64 KB，文件已损坏或不是语音模型）");
  const std::uint64_t end = in.position() + length;
  std::string key, value;
  while (in.position() < end) {
    const std::uint64_t tag = in.tag();
    if ((tag & 7) == LengthDelimited && (tag >> 3) == kKey) {
      key = in.bytes(in.varint());
    } else if ((tag & 7) == LengthDelimited && (tag >> 3) == kValue) {
      value = in.bytes(in.varint());
    } else {
      in.skipField(tag & 7);
    }
  }
  if (in.position() != end) damaged();
  if (out.size() >= kMaxEntries && !out.count(key)) {
    throw std::runtime_error("模型文件的元数据条目多得不合常理（文件已损坏或不是语音模型）");
  }
  out[key] = std::move(value);
}

}  // namespace

OnnxMetadata readOnnxMetadata(const std::string& path) {
  // Not blocking: a FIFO or a device put where a model belongs must not
  // hold the voice list up; only a regular file is read.
  const FileHandle file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) unreadable(errno);
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) unreadable(errno);
  if (!S_ISREG(st.st_mode)) throw std::runtime_error("模型文件不是普通文件");
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size == 0) damaged();
  auto in = std::make_unique<Reader>(file.get(), size);  // its buffer is large for the stack
  OnnxMetadata metadata;
  bool sawGraph = false;
  while (!in->atEnd()) {
    const std::uint64_t tag = in->tag();
    const std::uint64_t field = tag >> 3;
    if (field == 0) damaged();
    if (field == kGraph) sawGraph = true;
    if ((tag & 7) == LengthDelimited && field == kMetadataProps) {
      readEntry(*in, in->varint(), metadata);
    } else {
      in->skipField(tag & 7);
    }
  }
  if (!sawGraph) damaged();
  return metadata;
}

std::string metadataValue(const OnnxMetadata& metadata, const std::string& key) {
  const auto it = metadata.find(key);
  return it == metadata.end() ? std::string() : it->second;
}

std::string lowerAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace Vexlora::Engine
