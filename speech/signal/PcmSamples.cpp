/*
 * Turns raw bytes into samples, then scales them.
 */
#include "PcmSamples.h"

#include <bit>
#include <cstring>

namespace Vexlora {

std::vector<std::int16_t> pcmSamples(std::string_view bytes, int volume) {
  // The halving rounds down, so an odd last byte is dropped.
  std::vector<std::int16_t> samples(bytes.size() / 2);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  } else {
    for (std::size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                             static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
  }
  if (volume < 100) {
    // The product is computed as int, so it cannot overflow 16 bits; division truncates towards
    // zero: -5 at 50 becomes -2.
    for (std::int16_t& s : samples) s = static_cast<std::int16_t>(s * volume / 100);
  }
  return samples;
}

}  // namespace Vexlora
