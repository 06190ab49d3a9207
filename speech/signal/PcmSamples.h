// The engine's audio as the outputs take it: little-endian 16-bit mono
// samples, scaled to a request's volume. Done by each output on its own
// thread, not on the thread that reads the engine's frames.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace Vexlora {

// volume 0..100; 100 leaves the samples as they are.
std::vector<std::int16_t> pcmSamples(std::string_view littleEndianBytes, int volume);

}  // namespace Vexlora
