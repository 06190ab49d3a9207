// Feeds arbitrary bytes to the frame parser of each direction and to the
// decoders, as if they came from a broken or hostile engine process (or a
// broken program, for the engine's side), and checks that every message that
// decodes encodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <variant>

#include "EngineProtocol.h"

using namespace Vexlora::EngineProtocol;

namespace {

// A Voices frame decodes as the HelloMessage it shares its payload with, so
// it is encoded back under its own type.
std::string encodeAgain(const Frame& frame, Direction direction) {
  if (direction == Direction::ToEngine)
    return std::visit([](const auto& m) { return encode(m); }, decodeToEngine(frame));
  const ToProgram message = decodeToProgram(frame);
  if (frame.type == FrameType::Voices) return encodeVoices(std::get<HelloMessage>(message));
  return std::visit([](const auto& m) { return encode(m); }, message);
}

void decodeAndCheck(const Frame& frame, Direction direction) {
  const std::string again = encodeAgain(frame, direction);
  if (again.size() < 5 || static_cast<std::uint8_t>(again[4]) != static_cast<std::uint8_t>(frame.type) ||
      again.compare(5, std::string::npos, frame.payload) != 0) {
    std::abort();
  }
}

void parseAll(const std::uint8_t* data, std::size_t size, Direction direction) {
  FrameParser parser(direction);
  // Feed in two uneven pieces: frames split across reads must parse the same.
  const std::size_t cut = size ? data[0] % (size + 1) : 0;
  try {
    for (const auto& [at, n] : {std::pair{std::size_t(0), cut}, std::pair{cut, size - cut}}) {
      parser.feed(reinterpret_cast<const char*>(data) + at, n);
      while (auto frame = parser.next()) {
        try {
          decodeAndCheck(*frame, direction);
        } catch (const ProtocolError&) {
        }
      }
    }
  } catch (const ProtocolError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  parseAll(data, size, Direction::ToProgram);
  parseAll(data, size, Direction::ToEngine);
  return 0;
}
