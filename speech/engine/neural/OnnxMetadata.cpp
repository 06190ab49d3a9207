/*
 * Reads the key/value metadata of an ONNX file by walking the protocol buffer's top-level fields,
 * without parsing the graph or loading the weights. readOnnxMetadata goes from tag to tag, hands
 * each metadata entry to readEntry and seeks past the rest. Both share one Reader, whose position
 * is that of the file stream, so each field must be consumed whole before the next tag is read.
 * Damaged input ends in an exception, not in partial metadata.
 */
#include "OnnxMetadata.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace Vexlora::Engine {

namespace {

// Protocol buffer wire types.
enum WireType { Varint = 0, Fixed64 = 1, LengthDelimited = 2, Fixed32 = 5 };

// ModelProto.metadata_props and the fields of StringStringEntryProto.
constexpr std::uint64_t kMetadataProps = 14;
constexpr std::uint64_t kKey = 1;
constexpr std::uint64_t kValue = 2;
// Caps an entry and each string in it, so that a damaged length cannot cause a huge allocation.
constexpr std::uint64_t kMaxEntrySize = 1 << 20;

class Reader {
 public:
  Reader(std::istream& in, std::uint64_t end) : in_(in), end_(end) {}

  bool atEnd() { return position() >= end_; }
  std::uint64_t position() { return static_cast<std::uint64_t>(in_.tellg()); }

  // Seven bits per byte, lowest first; a set high bit means another byte follows. 96 01 gives 0x16
  // + (1 << 7) = 150. A tenth byte that still asks for more fails.
  std::uint64_t varint() {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const int c = in_.get();
      if (c == std::char_traits<char>::eof() || position() > end_) fail();
      value |= static_cast<std::uint64_t>(c & 0x7F) << shift;
      if ((c & 0x80) == 0) return value;
    }
    fail();
  }

  void skip(std::uint64_t bytes) {
    // Compared by subtraction, as position() + bytes could wrap around for a huge length.
    if (bytes > end_ - position()) fail();
    in_.seekg(static_cast<std::streamoff>(bytes), std::ios::cur);
  }

  std::string bytes(std::uint64_t n) {
    if (n > end_ - position() || n > kMaxEntrySize) fail();
    std::string s(n, '\0');
    if (!in_.read(s.data(), static_cast<std::streamsize>(n))) fail();
    return s;
  }

  void skipField(std::uint64_t wireType) {
    switch (wireType) {
      case Varint: varint(); break;
      case Fixed64: skip(8); break;
      // The inner call reads the length and leaves the stream at the payload, which is then jumped
      // over; this is how gigabytes of weights cost one seek.
      case LengthDelimited: skip(varint()); break;
      case Fixed32: skip(4); break;
      default: fail();  // groups are not used by ONNX
    }
  }

  [[noreturn]] static void fail() { throw std::runtime_error("模型文件不是完整的 ONNX 模型（文件已损坏或不完整）"); }

 private:
  std::istream& in_;
  std::uint64_t end_;
};

void readEntry(Reader& in, std::uint64_t length, OnnxMetadata& out) {
  if (length > kMaxEntrySize) Reader::fail();
  const std::uint64_t end = in.position() + length;
  std::string key, value;
  while (in.position() < end) {
    const std::uint64_t tag = in.varint();
    if ((tag & 7) == LengthDelimited && (tag >> 3) == kKey) {
      key = in.bytes(in.varint());
    } else if ((tag & 7) == LengthDelimited && (tag >> 3) == kValue) {
      value = in.bytes(in.varint());
    } else {
      in.skipField(tag & 7);
    }
  }
  // Reader checks against the end of the file only, so a field that runs past its own entry is
  // caught here.
  if (in.position() != end) Reader::fail();
  // A repeated key keeps its last value.
  out[key] = value;
}

}  // namespace

OnnxMetadata readOnnxMetadata(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("无法读取模型文件");
  file.seekg(0, std::ios::end);
  const auto size = static_cast<std::uint64_t>(file.tellg());
  file.seekg(0);
  if (size == 0) Reader::fail();
  Reader in(file, size);
  OnnxMetadata metadata;
  bool sawGraph = false;
  while (!in.atEnd()) {
    const std::uint64_t tag = in.varint();
    // The low three bits are the wire type, the rest the field number: 0x72 is 14 * 8 + 2, a
    // length-delimited metadata entry.
    const std::uint64_t field = tag >> 3;
    // Field number 0 is not valid in protocol buffers; without this test a run of zero bytes would
    // pass as a series of empty fields.
    if (field == 0) Reader::fail();
    if (field == 7) sawGraph = true;
    if ((tag & 7) == LengthDelimited && field == kMetadataProps) {
      readEntry(in, in.varint(), metadata);
    } else {
      in.skipField(tag & 7);
    }
  }
  // A file cut off exactly between two fields parses without error; a missing graph (field 7)
  // gives it away.
  if (!sawGraph) Reader::fail();
  return metadata;
}

// A missing key and an empty value look the same to the caller.
std::string metadataValue(const OnnxMetadata& metadata, const std::string& key) {
  const auto it = metadata.find(key);
  return it == metadata.end() ? std::string() : it->second;
}

// Changes A to Z only, whatever the locale, so the bytes of UTF-8 characters stay intact.
std::string lowerAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace Vexlora::Engine
