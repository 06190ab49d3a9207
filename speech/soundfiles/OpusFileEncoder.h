// Ogg Opus through libopusenc: libsndfile runs the Opus encoder at its
// highest complexity, which made an Opus export eight times as slow as a
// WAV one. Here the complexity and the frame length are chosen for speech
// read from a file: a low complexity, and long frames (nobody waits for the
// next packet of a file). Tags go into the Opus comment header.
#pragma once

#include <opus/opusenc.h>

#include <string>

#include "SoundEncoder.h"

namespace Vexlora {

class SoundFileDescriptorIo;
struct SoundFileTags;

class OpusFileEncoder : public SoundEncoder {
 public:
  // sampleRate: one Opus takes (8, 12, 16, 24 or 48 kHz). Throws when the
  // encoder refuses the settings.
  OpusFileEncoder(SoundFileDescriptorIo& io, int sampleRate, int channels, int kbitsPerSecond,
                  const SoundFileTags& tags);
  ~OpusFileEncoder() override;
  OpusFileEncoder(const OpusFileEncoder&) = delete;
  OpusFileEncoder& operator=(const OpusFileEncoder&) = delete;

  void write(const std::int16_t* samples, std::size_t frames) override;
  void finish() override;

 private:
  static int writePage(void* self, const unsigned char* data, opus_int32 size);
  static int closeStream(void* self);
  void check(int result, const char* what);

  SoundFileDescriptorIo& io_;
  OggOpusEnc* encoder_ = nullptr;
};

}  // namespace Vexlora
