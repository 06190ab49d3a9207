// Seeded random texts for the engine's text tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A text of `length` characters drawn from `alphabet` by a small linear
// congruential generator, so every run sees the same texts.
inline std::u32string randomText(std::u32string_view alphabet, int length, std::uint32_t& seed) {
  std::u32string text;
  for (int i = 0; i < length; ++i) {
    seed = seed * 1103515245u + 12345u;
    text.push_back(alphabet[(seed >> 16) % alphabet.size()]);
  }
  return text;
}
