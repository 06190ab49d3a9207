// MP3 through LAME itself: libsndfile leaves LAME at its default quality
// setting, whose psychoacoustic search costs twice the time of the fast one
// and buys nothing audible for a synthetic voice. Variable bit rate chosen
// for speech, ID3v2 tags (UTF-16, so Chinese titles survive), and the LAME
// info frame written at the end, so players know the exact length, the
// encoder's delay and where to seek.
#pragma once

#include <lame/lame.h>

#include <cstdint>
#include <vector>

#include "SoundEncoder.h"

namespace Vexlora {

class SoundFileDescriptorIo;
struct SoundFileTags;

class Mp3FileEncoder : public SoundEncoder {
 public:
  // Throws when LAME refuses the rate or channels.
  Mp3FileEncoder(SoundFileDescriptorIo& io, int sampleRate, int channels, const SoundFileTags& tags);
  ~Mp3FileEncoder() override;
  Mp3FileEncoder(const Mp3FileEncoder&) = delete;
  Mp3FileEncoder& operator=(const Mp3FileEncoder&) = delete;

  void write(const std::int16_t* samples, std::size_t frames) override;
  void finish() override;

 private:
  void setTags(const SoundFileTags& tags);
  void take(int encodedBytes);

  SoundFileDescriptorIo& io_;
  lame_global_flags* lame_ = nullptr;
  int channels_;
  std::int64_t infoFrameAt_ = 0;  // where the LAME info frame goes at the end
  std::vector<unsigned char> out_;
};

}  // namespace Vexlora
