// The sample formats a sound file can be written in, by their format codes
// (16 17 18 19 22 23 30 31 34 35): rate, bits per sample and channels.
#pragma once

namespace Vexlora {

struct AudioFormat {
  int code;
  int sampleRate;
  int bitsPerSample;
  int channels;

  // Throws std::runtime_error("不支持的音频格式：…") for a code outside the ten.
  static const AudioFormat& ofCode(int code);
};

}  // namespace Vexlora
