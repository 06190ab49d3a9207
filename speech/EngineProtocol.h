// The wire format between the program and vexlora-engine, defined once and
// used by both sides.
//
// Every frame is: u32 size (little-endian; counts the type byte and the
// payload), u8 type, payload. Integers are little-endian. A "str" is a u32
// byte count followed by that many bytes of UTF-8. Frames larger than
// kMaxFrameSize are refused by the parser.
//
// Program -> engine
//   Speak   u32 request, u32 voice index, i32 rate (-10..10),
//           u32 n, n x u16 text (UTF-16 code units, as typed; may hold NULs
//           and lone surrogates)
//   Cancel  u32 request           stop that request as soon as possible
//   Credit  u32 bytes             the engine may send that many more bytes of
//                                 audio samples (flow control)
// Engine -> program
//   Hello   u32 protocol version, u32 n, n x (str id, str description,
//           u32 sample rate)      sent once, first, unasked
//   Begin   u32 request, u32 sample rate
//   Audio   u32 request, samples (s16le, mono; payload after the id)
//   Word    u32 request, u64 sample offset from the request's start,
//           u32 text position, u32 text length (UTF-16 code units of the
//           request's text)
//   Done    u32 request, u8 status (0 rendered to the end, 1 cancelled)
//   Failed  u32 request, str message (UTF-8, for the user); the request ends
//           with it, no Done follows
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Vexlora::EngineProtocol {

inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::uint32_t kMaxFrameSize = 8u * 1024u * 1024u;

enum class FrameType : std::uint8_t {
  Speak = 1,
  Cancel = 2,
  Credit = 3,
  Hello = 100,
  Begin = 101,
  Audio = 102,
  Word = 103,
  Done = 104,
  Failed = 105,
};

bool isKnownFrameType(std::uint8_t type);

// A frame that cannot be parsed: too large, unknown type, truncated payload.
class ProtocolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Frame {
  FrameType type;
  std::string payload;
};

// Builds one frame. The size prefix is filled in by finish().
class FrameBuilder {
 public:
  explicit FrameBuilder(FrameType type);
  FrameBuilder& u8(std::uint8_t v);
  FrameBuilder& u16(std::uint16_t v);
  FrameBuilder& u32(std::uint32_t v);
  FrameBuilder& i32(std::int32_t v);
  FrameBuilder& u64(std::uint64_t v);
  FrameBuilder& str(std::string_view utf8);
  // Code units as n x u16, copied in bulk.
  FrameBuilder& u16s(std::u16string_view units);
  FrameBuilder& raw(const void* data, std::size_t size);
  // Room for that many more bytes, so that a large frame is allocated once.
  FrameBuilder& reserve(std::size_t bytes);
  // The whole frame, size prefix included. Throws ProtocolError when too large.
  std::string finish();

 private:
  std::string buf_;
};

// Reads the fields of one payload in order; every read checks the length.
class PayloadReader {
 public:
  explicit PayloadReader(std::string_view payload) : data_(payload) {}
  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  std::int32_t i32();
  std::uint64_t u64();
  std::string str();
  std::string_view rest();           // everything not read yet
  std::string_view take(std::size_t n);
  bool atEnd() const { return pos_ == data_.size(); }
  void expectEnd() const;            // throws when bytes are left over

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
};

// Splits a byte stream into frames. feed() bytes as they come; next() returns
// each complete frame once. A bad size or type throws ProtocolError, after
// which the stream cannot be trusted.
class FrameParser {
 public:
  void feed(const char* data, std::size_t size);
  std::optional<Frame> next();
  std::size_t buffered() const { return buf_.size() - pos_; }

 private:
  std::string buf_;
  std::size_t pos_ = 0;
};

// Typed frames, shared so that neither side spells a layout by hand.
struct SpeakRequest {
  std::uint32_t request = 0;
  std::uint32_t voice = 0;
  std::int32_t rate = 0;
  std::u16string text;
};
std::string encodeSpeak(const SpeakRequest& r);
// The same frame from a text held elsewhere (the program's QString), without
// copying it first.
std::string encodeSpeak(std::uint32_t request, std::uint32_t voice, std::int32_t rate, std::u16string_view text);
SpeakRequest decodeSpeak(std::string_view payload);

struct VoiceInfo {
  std::string id;
  std::string description;
  std::uint32_t sampleRate = 0;
};
std::string encodeHello(const std::vector<VoiceInfo>& voices);
std::vector<VoiceInfo> decodeHello(std::string_view payload);

struct WordEvent {
  std::uint32_t request = 0;
  std::uint64_t sampleOffset = 0;
  std::uint32_t textPosition = 0;
  std::uint32_t textLength = 0;
};
std::string encodeWord(const WordEvent& w);
WordEvent decodeWord(std::string_view payload);

std::string encodeRequestOnly(FrameType type, std::uint32_t request);  // Cancel
std::string encodeCredit(std::uint32_t bytes);
std::string encodeBegin(std::uint32_t request, std::uint32_t sampleRate);
std::string encodeAudio(std::uint32_t request, const std::int16_t* samples, std::size_t count);
std::string encodeDone(std::uint32_t request, bool cancelled);
std::string encodeFailed(std::uint32_t request, std::string_view message);

}  // namespace Vexlora::EngineProtocol
