// The ten output qualities of the quality chooser and the audio format code
// each one stands for.
#pragma once

#include <array>

namespace Vexlora {

struct AudioQuality {
  const char* text;  // two spaces between fields
  int formatCode;
};

inline constexpr std::array<AudioQuality, 10> kAudioQualities{{
    {"16kHz  8Bit  Mono", 16},
    {"16kHz  8Bit  Stereo", 17},
    {"16kHz  16Bit  Mono", 18},
    {"16kHz  16Bit  Stereo", 19},
    {"22kHz  16Bit  Mono", 22},
    {"22kHz  16Bit  Stereo", 23},
    {"32kHz  16Bit  Mono", 30},
    {"32kHz  16Bit  Stereo", 31},
    {"44kHz  16Bit  Mono", 34},
    {"44kHz  16Bit  Stereo", 35},
}};

}  // namespace Vexlora
