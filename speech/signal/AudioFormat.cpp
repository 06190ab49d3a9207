/*
 * Finds a format code by linear search in a constant table and returns a reference into it, which
 * stays valid for the whole run.
 */
#include "AudioFormat.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

namespace Vexlora {

namespace {
// Columns are code, rate, bits and channels: 22 is 22050 Hz, 16-bit, mono.
constexpr AudioFormat kAudioFormats[] = {
    {16, 16000, 8, 1},  {17, 16000, 8, 2},  {18, 16000, 16, 1}, {19, 16000, 16, 2}, {22, 22050, 16, 1},
    {23, 22050, 16, 2}, {30, 32000, 16, 1}, {31, 32000, 16, 2}, {34, 44100, 16, 1}, {35, 44100, 16, 2},
};
}  // namespace

const AudioFormat& AudioFormat::ofCode(int code) {
  const auto it = std::find_if(std::begin(kAudioFormats), std::end(kAudioFormats),
                               [code](const AudioFormat& f) { return f.code == code; });
  if (it == std::end(kAudioFormats)) throw std::runtime_error("不支持的音频格式：" + std::to_string(code));
  return *it;
}

}  // namespace Vexlora
