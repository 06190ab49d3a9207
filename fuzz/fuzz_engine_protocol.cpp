// Feeds arbitrary bytes to the frame parser and every payload decoder, as if
// they came from a broken or hostile engine process, and checks that frames
// which decode also encode back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "EngineProtocol.h"

using namespace Vexlora::EngineProtocol;

namespace {

void decodeAndCheck(const Frame& frame) {
  switch (frame.type) {
    case FrameType::Speak: {
      const SpeakRequest r = decodeSpeak(frame.payload);
      if (encodeSpeak(r).substr(5) != frame.payload) std::abort();
      break;
    }
    case FrameType::Hello: {
      const auto voices = decodeHello(frame.payload);
      if (encodeHello(voices).substr(5) != frame.payload) std::abort();
      break;
    }
    case FrameType::Word: {
      const WordEvent w = decodeWord(frame.payload);
      if (encodeWord(w).substr(5) != frame.payload) std::abort();
      break;
    }
    default: {
      PayloadReader in(frame.payload);
      in.u32();
      in.rest();
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FrameParser parser;
  // Feed in two uneven pieces: frames split across reads must parse the same.
  const std::size_t cut = size ? data[0] % (size + 1) : 0;
  try {
    parser.feed(reinterpret_cast<const char*>(data), cut);
    while (auto frame = parser.next()) {
      try { decodeAndCheck(*frame); } catch (const ProtocolError&) {}
    }
    parser.feed(reinterpret_cast<const char*>(data) + cut, size - cut);
    while (auto frame = parser.next()) {
      try { decodeAndCheck(*frame); } catch (const ProtocolError&) {}
    }
  } catch (const ProtocolError&) {
  }
  return 0;
}
