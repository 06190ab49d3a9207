/*
 * Turns the messages between the program and the speech engine process into byte frames and back.
 * A frame is a 32-bit little-endian size, a type byte and a payload; the size counts the type and
 * payload but not itself. Most encoders go through FrameBuilder, while audio is laid out by
 * appendAudio. On the receiving side FrameParser collects bytes with feed, next cuts out whole
 * frames, and decodeToEngine or decodeToProgram picks the decoder, which reads the payload through
 * PayloadReader. Encoder and decoder of a message must agree field by field; content that does not
 * fit throws ProtocolError.
 */
#include "EngineProtocol.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>

namespace Vexlora::EngineProtocol {

namespace {

// Frames at least this large are received into a buffer of their own size
// and handed over without a copy (a long text to speak).
constexpr std::uint32_t kLargeFrameBytes = 64 * 1024;

// Lowest byte first whatever the machine's own order: the 16-bit value 0x1234 is appended as 34
// 12.
template <typename T>
void putLE(std::string& buf, T v) {
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    buf.push_back(static_cast<char>(static_cast<std::uint64_t>(v) >> (8 * i) & 0xff));
  }
}

// Reads the first sizeof(T) bytes and ignores the rest. The length is not checked, so the caller
// must have made sure of it.
template <typename T>
T getLE(std::string_view bytes) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    // Without the cast to unsigned char, a byte such as 0x80 could be sign-extended and set all
    // the higher bits of v.
    v |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  }
  return static_cast<T>(v);
}

}  // namespace

// There is no default case, so a byte that names no frame falls through to nullopt, which
// FrameParser::next reports as an error. A new frame type must be added here before a parser lets
// it in.
std::optional<Direction> directionOf(std::uint8_t type) {
  switch (static_cast<FrameType>(type)) {
    case FrameType::Speak:
    case FrameType::Cancel:
    case FrameType::Credit:
      return Direction::ToEngine;
    case FrameType::Hello:
    case FrameType::Begin:
    case FrameType::Audio:
    case FrameType::Word:
    case FrameType::Done:
    case FrameType::Failed:
    case FrameType::Loading:
    case FrameType::Voices:
      return Direction::ToProgram;
  }
  return std::nullopt;
}

namespace {
void checkFrameSize(std::size_t size) {
  if (size > kMaxFrameSize) {
    throw ProtocolError("帧长 " + std::to_string(size) + " 字节，超过了 " + std::to_string(kMaxFrameSize) + " 字节的上限");
  }
}
}  // namespace

// Four placeholder bytes hold the place of the size, which is known only in finish.
FrameBuilder::FrameBuilder(FrameType type) {
  buf_.assign(4, '\0');
  buf_.push_back(static_cast<char>(type));
}

FrameBuilder& FrameBuilder::u8(std::uint8_t v) { putLE(buf_, v); return *this; }
FrameBuilder& FrameBuilder::u16(std::uint16_t v) { putLE(buf_, v); return *this; }
FrameBuilder& FrameBuilder::u32(std::uint32_t v) { putLE(buf_, v); return *this; }
FrameBuilder& FrameBuilder::i32(std::int32_t v) { putLE(buf_, static_cast<std::uint32_t>(v)); return *this; }
FrameBuilder& FrameBuilder::u64(std::uint64_t v) { putLE(buf_, v); return *this; }

// The length is in bytes, not characters: a two-byte UTF-8 letter is written as 02 00 00 00 and
// its two bytes.
FrameBuilder& FrameBuilder::str(std::string_view utf8) {
  u32(static_cast<std::uint32_t>(utf8.size()));
  buf_.append(utf8);
  return *this;
}

// Writes no count of its own, so the caller has to write one first, as encodeSpeak does. On a
// little-endian machine the units already lie in memory as the frame needs them and are copied in
// one go.
FrameBuilder& FrameBuilder::u16s(std::u16string_view units) {
  if constexpr (std::endian::native == std::endian::little) {
    return raw(units.data(), units.size() * sizeof(char16_t));
  } else {
    for (char16_t c : units) u16(static_cast<std::uint16_t>(c));
    return *this;
  }
}

FrameBuilder& FrameBuilder::raw(const void* data, std::size_t size) {
  buf_.append(static_cast<const char*>(data), size);
  return *this;
}

FrameBuilder& FrameBuilder::reserve(std::size_t bytes) {
  // finish() refuses anything larger anyway.
  buf_.reserve(buf_.size() + std::min<std::size_t>(bytes, kMaxFrameSize));
  return *this;
}

// Fills in the size and moves the buffer out, so a builder gives one frame and is then used up. A
// cancel frame has one type byte and a four-byte request: size 5, nine bytes in all.
std::string FrameBuilder::finish() {
  const std::size_t size = buf_.size() - 4;
  checkFrameSize(size);
  std::string head;
  putLE(head, static_cast<std::uint32_t>(size));
  buf_.replace(0, 4, head);
  return std::move(buf_);
}

std::string_view PayloadReader::take(std::size_t n) {
  // Compares with what is left instead of adding n to pos_, which could overflow for a huge n.
  // pos_ never passes the end, so the subtraction cannot wrap.
  if (data_.size() - pos_ < n) throw ProtocolError("帧的内容不完整");
  std::string_view out = data_.substr(pos_, n);
  pos_ += n;
  return out;
}

std::uint8_t PayloadReader::u8() { return getLE<std::uint8_t>(take(1)); }
std::uint16_t PayloadReader::u16() { return getLE<std::uint16_t>(take(2)); }
std::uint32_t PayloadReader::u32() { return getLE<std::uint32_t>(take(4)); }
std::int32_t PayloadReader::i32() { return static_cast<std::int32_t>(getLE<std::uint32_t>(take(4))); }
std::uint64_t PayloadReader::u64() { return getLE<std::uint64_t>(take(8)); }

// take checks the length against the bytes present before the string is built, so a wrong length
// throws instead of causing a huge allocation.
std::string PayloadReader::str() {
  const std::uint32_t n = u32();
  return std::string(take(n));
}

std::string_view PayloadReader::rest() {
  std::string_view out = data_.substr(pos_);
  pos_ = data_.size();
  return out;
}

// Called last by decoders with a fixed layout, so that a payload longer than the fields they read
// is refused rather than half understood.
void PayloadReader::expectEnd() const {
  if (pos_ != data_.size()) throw ProtocolError("帧的末尾多出了字节");
}

void FrameParser::feed(const char* data, std::size_t size) {
  // Bytes of frames already handed out are erased only once they fill half the buffer, so an erase
  // never moves more bytes than it frees. With 1000 bytes buffered, pos_ at 600 moves 400 down;
  // pos_ at 300 waits.
  if (pos_ > 0 && pos_ >= buf_.size() / 2) {
    buf_.erase(0, pos_);
    pos_ = 0;
  }
  buf_.append(data, size);
}

// One feed may complete several frames or none, so call this until it returns nullopt. Size and
// type are checked as soon as five bytes are there, before waiting for the payload. A throw leaves
// pos_ where it was, so calling again meets the same bad frame.
std::optional<Frame> FrameParser::next() {
  const std::string_view avail(buf_.data() + pos_, buf_.size() - pos_);
  if (avail.size() < 5) return std::nullopt;
  const auto size = getLE<std::uint32_t>(avail);
  // The type byte is counted in the size, so even a frame with no payload has size 1.
  if (size == 0 || size > kMaxFrameSize) {
    throw ProtocolError("帧长 " + std::to_string(size) + " 字节无效（应在 1 到 " + std::to_string(kMaxFrameSize) + " 之间）");
  }
  const auto type = static_cast<std::uint8_t>(avail[4]);
  const std::optional<Direction> direction = directionOf(type);
  if (!direction) throw ProtocolError("未知的帧类型 " + std::to_string(type));
  if (*direction != incoming_) throw ProtocolError("帧类型 " + std::to_string(type) + " 不该发往这一方");
  const std::size_t whole = 4 + static_cast<std::size_t>(size);
  if (avail.size() < whole) {
    if (size >= kLargeFrameBytes) {
      // Make room for the rest of a large frame at once instead of growing
      // the buffer step by step as it arrives.
      if (pos_ > 0) {
        // avail points into buf_ and must not be used after this; size and whole were taken from
        // it earlier.
        buf_.erase(0, pos_);
        pos_ = 0;
      }
      buf_.reserve(whole);
    }
    return std::nullopt;
  }
  if (size >= kLargeFrameBytes && pos_ == 0 && buf_.size() == whole) {
    // The buffer holds this frame alone: hand it over instead of copying it.
    Frame frame{static_cast<FrameType>(type), std::move(buf_)};
    // Removes the size and type in place, which shifts the payload down without a second buffer.
    frame.payload.erase(0, 5);
    // A moved-from string has an unspecified value; clearing it makes sure the next feed starts
    // from empty. pos_ is already 0 on this path.
    buf_.clear();
    return frame;
  }
  // Skips the size and type; size - 1 is the payload alone, as the type byte is counted in size.
  Frame frame{static_cast<FrameType>(type), std::string(avail.substr(5, size - 1))};
  pos_ += whole;
  return frame;
}

std::string encode(const SpeakRequest& m) { return encodeSpeak(m.request, m.voice, m.rate, m.text, m.names); }

std::string encodeSpeak(std::uint32_t request, std::uint32_t voice, std::int32_t rate, std::u16string_view text,
                        std::string_view names) {
  if (text.size() > kMaxTextUnits) {
    throw ProtocolError("文本太长：语音引擎一次最多接收 " + std::to_string(kMaxTextUnits) + " 个字符（UTF-16 单元），这段文本有 " +
                        std::to_string(text.size()) + " 个");
  }
  FrameBuilder b(FrameType::Speak);
  // 16 is the four 32-bit fields before the text. Three units of text make 22 payload bytes;
  // names, if present, come on top.
  b.reserve(16 + text.size() * sizeof(char16_t));
  b.u32(request).u32(voice).i32(rate).u32(static_cast<std::uint32_t>(text.size())).u16s(text);
  // Left out altogether when empty: decodeSpeak knows the field is there by bytes remaining after
  // the text.
  if (!names.empty()) b.str(names);
  return b.finish();
}

std::string encode(const CancelRequest& m) { return FrameBuilder(FrameType::Cancel).u32(m.request).finish(); }

std::string encode(const CreditGrant& m) { return FrameBuilder(FrameType::Credit).u32(m.bytes).finish(); }

namespace {
// Hello and Voices differ only in the type byte. The version comes first so that decodeHello can
// refuse another version before it reads fields that may be laid out differently.
std::string encodeVoiceList(FrameType type, const HelloMessage& m) {
  FrameBuilder b(type);
  b.u32(kVersion).u32(static_cast<std::uint32_t>(m.voices.size()));
  for (const VoiceInfo& v : m.voices) b.str(v.id).str(v.description).u32(v.sampleRate);
  return b.finish();
}
}  // namespace

std::string encode(const HelloMessage& m) { return encodeVoiceList(FrameType::Hello, m); }

std::string encodeVoices(const HelloMessage& m) { return encodeVoiceList(FrameType::Voices, m); }

// Bytes one voice adds to the list, with a four-byte length before each string and a four-byte
// rate. An id of 2 bytes and a description of 5 give 19. Must be kept in step with
// encodeVoiceList.
std::size_t listedSize(const VoiceInfo& voice) { return 4 + voice.id.size() + 4 + voice.description.size() + 4; }

std::string encode(const BeginMessage& m) { return FrameBuilder(FrameType::Begin).u32(m.request).finish(); }

// Adds a frame behind whatever out already holds, so several can be gathered in one buffer. Both
// checks come before the first write, so a refused chunk leaves out unchanged.
void appendAudio(std::string& out, std::uint32_t request, std::string_view samples) {
  if (samples.size() % 2 != 0) throw ProtocolError("音频数据的字节数是奇数");
  const std::size_t size = 1 + 4 + samples.size();  // type, request, samples
  checkFrameSize(size);
  putLE(out, static_cast<std::uint32_t>(size));
  out.push_back(static_cast<char>(FrameType::Audio));
  putLE(out, request);
  out.append(samples);
}

std::string encode(const AudioChunk& m) {
  std::string frame;
  appendAudio(frame, m.request, m.samples);
  return frame;
}

// 100 samples are 200 bytes, which gives a size field of 205 and a frame of 209 bytes.
std::string encodeAudio(std::uint32_t request, const std::int16_t* samples, std::size_t count) {
  const std::size_t bytes = count * sizeof(std::int16_t);
  std::string frame;
  frame.reserve(4 + 1 + 4 + bytes);  // size, type, request, samples
  if constexpr (std::endian::native == std::endian::little) {
    appendAudio(frame, request, std::string_view(reinterpret_cast<const char*>(samples), bytes));
  } else {
    std::string s16le;
    s16le.reserve(bytes);
    for (std::size_t i = 0; i < count; ++i) putLE(s16le, static_cast<std::uint16_t>(samples[i]));
    appendAudio(frame, request, s16le);
  }
  return frame;
}

std::string encode(const WordEvent& m) {
  return FrameBuilder(FrameType::Word).u32(m.request).u64(m.sampleOffset).u32(m.textPosition).u32(m.textLength).finish();
}

std::string encode(const DoneMessage& m) {
  return FrameBuilder(FrameType::Done).u32(m.request).u8(static_cast<std::uint8_t>(m.status)).finish();
}

std::string encode(const FailedMessage& m) {
  // The same limit decodeFailed applies, so a frame the receiver would reject is never sent.
  if (m.fields.size() > kMaxFailureFields) throw ProtocolError("失败帧的字段太多");
  FrameBuilder frame(FrameType::Failed);
  frame.u32(m.request).u8(static_cast<std::uint8_t>(m.reason)).u32(static_cast<std::uint32_t>(m.fields.size()));
  for (const std::string& field : m.fields) frame.str(field);
  return frame.finish();
}

namespace {
// Reason 3 with the fields a and b gives "failure 3: a: b".
std::string logLine(FailureReason reason, const std::vector<std::string>& fields) {
  std::string line = "failure " + std::to_string(static_cast<int>(reason));
  for (const std::string& field : fields) line += ": " + field;
  return line;
}
}  // namespace

// The base class is initialised before the members, so logLine reads fields before they are moved
// away.
RequestFailure::RequestFailure(FailureReason reason, std::vector<std::string> fields)
    : std::runtime_error(logLine(reason, fields)), reason_(reason), fields_(std::move(fields)) {}

// A RequestFailure keeps its own reason and fields. Any other exception gets the caller's reason,
// with its what() text behind the Unexpected marker.
FailedMessage failedMessage(std::uint32_t request, const std::exception& e, FailureReason otherwise) {
  if (const auto* failure = dynamic_cast<const RequestFailure*>(&e)) return {request, failure->reason(), failure->fields()};
  return {request, otherwise, {FailureDetail::Unexpected, e.what()}};
}

std::string encode(const LoadingMessage& m) {
  return FrameBuilder(FrameType::Loading).u32(m.request).u8(static_cast<std::uint8_t>(m.stage)).finish();
}

SpeakRequest decodeSpeak(std::string_view payload) {
  PayloadReader in(payload);
  SpeakRequest r;
  r.request = in.u32();
  r.voice = in.u32();
  r.rate = in.i32();
  const std::uint32_t n = in.u32();
  if (n > kMaxTextUnits) throw ProtocolError("文本长度超出上限");
  // Throws when the payload is shorter than n promises, before the text is allocated.
  const std::string_view units = in.take(static_cast<std::size_t>(n) * 2);
  r.text.resize(n);
  if constexpr (std::endian::native == std::endian::little) {
    // Copied rather than read through a char16_t pointer, because the payload's bytes need not be
    // aligned for one.
    std::memcpy(r.text.data(), units.data(), units.size());
  } else {
    for (std::uint32_t i = 0; i < n; ++i) r.text[i] = static_cast<char16_t>(getLE<std::uint16_t>(units.substr(2 * i)));
  }
  if (!in.atEnd()) {
    // The field is written only when there are names: an empty one present
    // is no frame this side writes.
    r.names = in.str();
    if (r.names.empty()) throw ProtocolError("朗读请求的人名字段为空");
  }
  in.expectEnd();
  return r;
}

CancelRequest decodeCancel(std::string_view payload) {
  PayloadReader in(payload);
  CancelRequest m{in.u32()};
  in.expectEnd();
  return m;
}

CreditGrant decodeCredit(std::string_view payload) {
  PayloadReader in(payload);
  CreditGrant m{in.u32()};
  in.expectEnd();
  return m;
}

HelloMessage decodeHello(std::string_view payload) {
  PayloadReader in(payload);
  if (in.u32() != kVersion) throw ProtocolError("语音引擎的协议版本与程序的不同（引擎和程序不是同一次构建的）");
  const std::uint32_t n = in.u32();
  HelloMessage m;
  // n is not used to reserve memory. Each voice needs at least 12 bytes, so a count that is too
  // high soon runs out of payload and throws.
  for (std::uint32_t i = 0; i < n; ++i) {
    VoiceInfo v;
    v.id = in.str();
    v.description = in.str();
    v.sampleRate = in.u32();
    if (v.sampleRate == 0) throw ProtocolError("语音没有采样率");
    m.voices.push_back(std::move(v));
  }
  in.expectEnd();
  return m;
}

BeginMessage decodeBegin(std::string_view payload) {
  PayloadReader in(payload);
  BeginMessage m{in.u32()};
  in.expectEnd();
  return m;
}

AudioChunk decodeAudio(std::string_view payload) {
  PayloadReader in(payload);
  AudioChunk m;
  m.request = in.u32();
  m.samples = in.rest();
  // No expectEnd is needed, as rest takes all that remains; what is left to check is that it holds
  // whole 16-bit samples.
  if (m.samples.size() % 2 != 0) throw ProtocolError("音频数据的字节数是奇数");
  return m;
}

WordEvent decodeWord(std::string_view payload) {
  PayloadReader in(payload);
  WordEvent w;
  w.request = in.u32();
  w.sampleOffset = in.u64();
  w.textPosition = in.u32();
  w.textLength = in.u32();
  in.expectEnd();
  return w;
}

DoneMessage decodeDone(std::string_view payload) {
  PayloadReader in(payload);
  DoneMessage m;
  m.request = in.u32();
  const std::uint8_t status = in.u8();
  // Cancelled serves as the highest valid status, so one added after it must become the new bound
  // here.
  if (status > static_cast<std::uint8_t>(DoneStatus::Cancelled)) throw ProtocolError("未知的结束状态");
  m.status = static_cast<DoneStatus>(status);
  in.expectEnd();
  return m;
}

FailedMessage decodeFailed(std::string_view payload) {
  PayloadReader in(payload);
  FailedMessage m;
  m.request = in.u32();
  const std::uint8_t reason = in.u8();
  if (reason > kLastFailureReason) throw ProtocolError("未知的失败原因");
  m.reason = static_cast<FailureReason>(reason);
  const std::uint32_t count = in.u32();
  if (count > kMaxFailureFields) throw ProtocolError("失败帧的字段太多");
  for (std::uint32_t i = 0; i < count; ++i) m.fields.push_back(in.str());
  in.expectEnd();
  return m;
}

LoadingMessage decodeLoading(std::string_view payload) {
  PayloadReader in(payload);
  LoadingMessage m;
  m.request = in.u32();
  const std::uint8_t stage = in.u8();
  if (stage > static_cast<std::uint8_t>(LoadingStage::Loaded)) throw ProtocolError("未知的载入阶段");
  m.stage = static_cast<LoadingStage>(stage);
  in.expectEnd();
  return m;
}

// The default case catches frames bound for the program. A parser set to the engine's direction
// has already refused those, so it matters for frames built in another way.
ToEngine decodeToEngine(const Frame& frame) {
  switch (frame.type) {
    case FrameType::Speak: return decodeSpeak(frame.payload);
    case FrameType::Cancel: return decodeCancel(frame.payload);
    case FrameType::Credit: return decodeCredit(frame.payload);
    default: throw ProtocolError("这种帧不该发给语音引擎");
  }
}

// Hello and Voices both come back as a HelloMessage, so a caller that must tell them apart has to
// look at frame.type.
ToProgram decodeToProgram(const Frame& frame) {
  switch (frame.type) {
    case FrameType::Hello:
    case FrameType::Voices: return decodeHello(frame.payload);
    case FrameType::Begin: return decodeBegin(frame.payload);
    case FrameType::Audio: return decodeAudio(frame.payload);
    case FrameType::Word: return decodeWord(frame.payload);
    case FrameType::Done: return decodeDone(frame.payload);
    case FrameType::Failed: return decodeFailed(frame.payload);
    case FrameType::Loading: return decodeLoading(frame.payload);
    default: throw ProtocolError("这种帧不该发给程序");
  }
}

// A voice list belongs to no request and gives 0. The other alternatives must have a request
// member, or this does not compile.
std::uint32_t requestOf(const ToProgram& message) {
  return std::visit(
      [](const auto& m) -> std::uint32_t {
        if constexpr (std::is_same_v<std::decay_t<decltype(m)>, HelloMessage>) return 0;
        else return m.request;
      },
      message);
}

}  // namespace Vexlora::EngineProtocol
