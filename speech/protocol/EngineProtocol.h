// The wire format between the program and vexlora-engine, defined once and
// used by both sides.
//
// Every frame is: u32 size (little-endian; counts the type byte and the
// payload), u8 type, payload. Integers are little-endian. A "str" is a u32
// byte count followed by that many bytes of UTF-8. Frames larger than
// kMaxFrameSize are refused by the parser, and so is a frame type that does
// not travel in the direction being read. Every decoder checks that the
// payload ends exactly where its last field does.
//
// Program -> engine
//   Speak   u32 request, u32 voice index, i32 rate (-10..10),
//           u32 n, n x u16 text (UTF-16 code units, as typed; may hold NULs
//           and lone surrogates), then optionally str names: the family
//           and full names the text's document established before it, one
//           "name<TAB>pinyin" a line (a piece of a long request gets those of
//           the text before it)
//   Cancel  u32 request           stop that request as soon as possible
//   Credit  u32 bytes             the engine may send that many more bytes of
//                                 audio samples (flow control)
// Engine -> program
//   Hello   u32 protocol version, u32 n, n x (str id, str description,
//           u32 sample rate)      sent once, first, unasked, at once: the
//                                 built-in voices (the engine is alive)
//   Voices  as Hello              sent once, second, after the engine has
//                                 looked through the voice folders: every
//                                 voice, the list a Speak's voice index
//                                 refers to (no request is taken before it);
//                                 a voice's rate is that of every request
//                                 spoken with it
//   Begin   u32 request
//   Audio   u32 request, samples (s16le, mono; an even number of bytes)
//   Word    u32 request, u64 sample offset from the request's start,
//           u32 text position, u32 text length (UTF-16 code units of the
//           request's text)
//   Done    u32 request, u8 status (0 rendered to the end, 1 cancelled)
//   Failed  u32 request, u8 reason (FailureReason), u32 count, count × str
//           fields (UTF-8, the details the reason names: never a sentence
//           for the user, which the program composes); the request ends
//           with it, no Done follows
//   Loading u32 request, u8 stage (0 the request's voice is loading its
//           model, which takes seconds the first time; 1 the model is
//           loaded): between Begin and the first audio. While it loads the
//           engine sends Audio frames without samples, so that it is not
//           taken for hung; a model that fails to load ends with Failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Vexlora::EngineProtocol {

inline constexpr std::uint32_t kVersion = 5;
inline constexpr std::uint32_t kMaxFrameSize = 8u * 1024u * 1024u;
// The longest text one Speak frame carries, in UTF-16 code units.
inline constexpr std::uint32_t kMaxTextUnits = (kMaxFrameSize - 1 - 16) / 2;
// How many requests may wait behind the one being rendered, in the engine
// and in the program alike: every request can hold megabytes of text, so
// beyond this a queue would only grow its process without bound.
inline constexpr std::size_t kMaxWaitingRequests = 4;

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
  Loading = 106,
  Voices = 107,
};

// Which way a stream of frames flows; each frame type flows one way only.
enum class Direction { ToEngine, ToProgram };

// The direction a frame type travels in, or nothing for an unknown type.
std::optional<Direction> directionOf(std::uint8_t type);

// A frame that cannot be parsed: too large, unknown type or wrong direction,
// truncated payload, bytes left over, a field out of range.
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

// Splits a byte stream flowing in one direction into frames. feed() bytes as
// they come; next() returns each complete frame once. A bad size, an unknown
// type or a type that does not flow this way throws ProtocolError, after
// which the stream cannot be trusted.
class FrameParser {
 public:
  explicit FrameParser(Direction incoming) : incoming_(incoming) {}
  void feed(const char* data, std::size_t size);
  std::optional<Frame> next();
  std::size_t buffered() const { return buf_.size() - pos_; }

 private:
  Direction incoming_;
  std::string buf_;
  std::size_t pos_ = 0;
};

// --- Program -> engine -------------------------------------------------------

struct SpeakRequest {
  std::uint32_t request = 0;
  std::uint32_t voice = 0;
  std::int32_t rate = 0;
  std::u16string text;
  std::string names;  // empty: none known
};
struct CancelRequest {
  std::uint32_t request = 0;
};
struct CreditGrant {
  std::uint32_t bytes = 0;
};
using ToEngine = std::variant<SpeakRequest, CancelRequest, CreditGrant>;

// --- Engine -> program -------------------------------------------------------

struct VoiceInfo {
  std::string id;
  std::string description;
  std::uint32_t sampleRate = 0;
};
struct HelloMessage {
  std::vector<VoiceInfo> voices;
};
struct BeginMessage {
  std::uint32_t request = 0;
};
// The samples stay in the frame's payload: s16le bytes, an even count.
struct AudioChunk {
  std::uint32_t request = 0;
  std::string_view samples;
  std::size_t sampleCount() const { return samples.size() / 2; }
};
struct WordEvent {
  std::uint32_t request = 0;
  std::uint64_t sampleOffset = 0;
  std::uint32_t textPosition = 0;
  std::uint32_t textLength = 0;
};
enum class DoneStatus : std::uint8_t { Rendered = 0, Cancelled = 1 };
struct DoneMessage {
  std::uint32_t request = 0;
  DoneStatus status = DoneStatus::Rendered;
};
// Why the engine failed a request, and the fields that go with each reason.
enum class FailureReason : std::uint8_t {
  Synthesis = 0,      // the synthesizer gave up on the text: what it said
  UnknownVoice = 1,   // no voice at the index asked for: the index
  Busy = 2,           // as many requests as may wait already: that number
  RenderProcess = 3,  // a process to render a piece could not be started,
                      // or ended without a word: the system's reason
  VoiceModel = 4,     // the voice's model could not be loaded: what failed
};
inline constexpr std::uint8_t kLastFailureReason = static_cast<std::uint8_t>(FailureReason::VoiceModel);
// What a Synthesis or VoiceModel failure was, its first field; the fields
// after it are given beside each. The program makes the sentence from them.
namespace FailureDetail {
// VoiceModel: the neural voices' runtime library.
inline constexpr const char* RuntimeMissing = "runtime-missing";  // what the loader said
inline constexpr const char* RuntimeSymbol = "runtime-symbol";    // the missing function
inline constexpr const char* RuntimeVersion = "runtime-version";  // the version found, the one needed
// VoiceModel: one model would not load. Then the model's folder name, then
// one of the model problems below and its fields.
inline constexpr const char* Model = "model";
inline constexpr const char* ModelIncomplete = "incomplete";        // (none)
inline constexpr const char* ModelSampleRate = "sample-rate";       // the rate it gave
inline constexpr const char* ModelEngineMemory = "engine-memory";   // bytes needed, bytes left under ulimit -v
inline constexpr const char* ModelHostMemory = "host-memory";       // bytes needed, bytes available
inline constexpr const char* ModelUnreadable = "unreadable";        // the file
inline constexpr const char* ModelLexiconToken = "lexicon-token";   // the lexicon, its line, the phone
inline constexpr const char* ModelMissingToken = "missing-token";   // the token (" " the blank, "eos", a mark)
inline constexpr const char* ModelNoLanguage = "no-language";       // (none)
inline constexpr const char* ModelNewerIr = "newer-ir";             // the model's IR version, the runtime's highest
inline constexpr const char* ModelNewerOpset = "newer-opset";       // the model's opset, the runtime's highest
inline constexpr const char* ModelNewer = "newer";                  // the runtime's words
inline constexpr const char* ModelOutOfMemory = "out-of-memory";    // the runtime's words
inline constexpr const char* ModelDamaged = "damaged";              // the runtime's words
inline constexpr const char* ModelRuntimeSaid = "runtime-said";     // the runtime's words
// Synthesis.
inline constexpr const char* ModelSynthesis = "model-synthesis";    // the model's folder name, the runtime's words
inline constexpr const char* EspeakVoice = "espeak-voice";          // the voice
inline constexpr const char* EspeakSynthesis = "espeak-synthesis";  // espeak-ng's error number
inline constexpr const char* FliteVoice = "flite-voice";            // the voice, what the loader said (may be empty)
inline constexpr const char* FliteText = "flite-text";              // (none)
inline constexpr const char* FliteSampleRate = "flite-sample-rate"; // (none)
inline constexpr const char* HelperVoice = "helper-voice";          // the voice's id, unknown to a helper process
// RenderProcess: how a process rendering a piece failed.
inline constexpr const char* RenderStart = "start";    // the system's reason
inline constexpr const char* RenderSignal = "signal";  // the signal's number, its name (may be empty)
inline constexpr const char* RenderExit = "exit";      // the exit code
inline constexpr const char* RenderRead = "read";      // the system's reason its output could not be read
inline constexpr const char* RenderHelper = "helper";  // (none): a helper of the engine went away
// Any other exception: its what(), for a report.
inline constexpr const char* Unexpected = "unexpected";
}  // namespace FailureDetail
// Fields beyond this are a fault of the sender.
inline constexpr std::uint32_t kMaxFailureFields = 8;
struct FailedMessage {
  std::uint32_t request = 0;
  FailureReason reason = FailureReason::Synthesis;
  std::vector<std::string> fields;
};
// Thrown inside the engine where a request fails for a known reason; the
// Failed frame carries the reason and fields as they are. what() is for
// the engine's own log (stderr).
class RequestFailure : public std::runtime_error {
 public:
  RequestFailure(FailureReason reason, std::vector<std::string> fields);
  FailureReason reason() const { return reason_; }
  const std::vector<std::string>& fields() const { return fields_; }

 private:
  FailureReason reason_;
  std::vector<std::string> fields_;
};
// The Failed frame for an exception that ended a request: a RequestFailure's
// reason and fields, or `otherwise` with FailureDetail::Unexpected and what().
FailedMessage failedMessage(std::uint32_t request, const std::exception& e,
                            FailureReason otherwise = FailureReason::Synthesis);
enum class LoadingStage : std::uint8_t { Started = 0, Loaded = 1 };
struct LoadingMessage {
  std::uint32_t request = 0;
  LoadingStage stage = LoadingStage::Started;
};
using ToProgram =
    std::variant<HelloMessage, BeginMessage, AudioChunk, WordEvent, DoneMessage, FailedMessage, LoadingMessage>;

// Encoders, one per frame.
std::string encode(const SpeakRequest& m);
// The same frame from a text held elsewhere (the program's QString), without
// copying it first.
std::string encodeSpeak(std::uint32_t request, std::uint32_t voice, std::int32_t rate, std::u16string_view text,
                        std::string_view names = {});
std::string encode(const CancelRequest& m);
std::string encode(const CreditGrant& m);
std::string encode(const HelloMessage& m);
// The Voices frame: a Hello's payload under its own type.
std::string encodeVoices(const HelloMessage& m);
// The bytes a voice adds to a Hello or Voices frame, so that a list can be
// kept under kMaxFrameSize while it is built.
std::size_t listedSize(const VoiceInfo& voice);
// A Hello or Voices frame's bytes without any voice.
inline constexpr std::size_t kVoiceListOverhead = 4 + 1 + 4 + 4;
std::string encode(const BeginMessage& m);
std::string encode(const AudioChunk& m);
std::string encodeAudio(std::uint32_t request, const std::int16_t* samples, std::size_t count);
// encode(AudioChunk{request, samples}) appended to out, without a frame of
// its own to copy (samples as in the chunk: s16le bytes).
void appendAudio(std::string& out, std::uint32_t request, std::string_view samples);
std::string encode(const WordEvent& m);
std::string encode(const DoneMessage& m);
std::string encode(const FailedMessage& m);
std::string encode(const LoadingMessage& m);

// Decoders, one per frame; each throws ProtocolError unless the payload is
// exactly one well-formed message.
SpeakRequest decodeSpeak(std::string_view payload);
CancelRequest decodeCancel(std::string_view payload);
CreditGrant decodeCredit(std::string_view payload);
// Decodes a Hello's or a Voices frame's payload.
HelloMessage decodeHello(std::string_view payload);
BeginMessage decodeBegin(std::string_view payload);
// The chunk's samples point into payload.
AudioChunk decodeAudio(std::string_view payload);
WordEvent decodeWord(std::string_view payload);
DoneMessage decodeDone(std::string_view payload);
FailedMessage decodeFailed(std::string_view payload);
LoadingMessage decodeLoading(std::string_view payload);

// A parsed frame as the message it carries (a Voices frame as a
// HelloMessage). Throws ProtocolError for a frame of the other direction or
// a payload that does not decode. An AudioChunk
// points into frame.payload.
ToEngine decodeToEngine(const Frame& frame);
ToProgram decodeToProgram(const Frame& frame);

// The request a program-bound message belongs to (0 for Hello).
std::uint32_t requestOf(const ToProgram& message);

}  // namespace Vexlora::EngineProtocol
