// Ogg Opus through libopus itself, at the file's own rate (24 kHz for the
// voices' 22 kHz): libsndfile runs the encoder at its highest complexity,
// and libopusenc resamples everything to 48 kHz before encoding, which
// together made an Opus export several times as slow as a WAV one. Here the
// complexity and the frame length are chosen for speech read from a file: a
// low complexity, and long frames (nobody waits for the next packet of a
// file). libogg frames the packets into pages; the tags go into the comment
// header.
#pragma once

#include <ogg/ogg.h>
#include <opus/opus.h>

#include <cstdint>
#include <vector>

#include "SoundEncoder.h"

namespace Vexlora {

class SoundFileDescriptorIo;
struct SoundFileTags;

class OpusFileEncoder : public SoundEncoder {
 public:
  // sampleRate: one Opus takes (8, 12, 16, 24 or 48 kHz); channels: 1 or 2;
  // kbitsPerSecond: for the whole stream, all channels together.
  // Throws when the encoder refuses the settings.
  OpusFileEncoder(SoundFileDescriptorIo& io, int sampleRate, int channels, int kbitsPerSecond,
                  const SoundFileTags& tags);
  ~OpusFileEncoder() override;
  OpusFileEncoder(const OpusFileEncoder&) = delete;
  OpusFileEncoder& operator=(const OpusFileEncoder&) = delete;

  void write(const std::int16_t* samples, std::size_t frames) override;
  void finish() override;

 private:
  // Encodes the full frame in pending_ into one packet; `last` ends the
  // stream, whose final position then cuts off the padding.
  void encodeFrame(bool last);
  void addPacket(unsigned char* data, std::size_t size, bool first, bool last, std::int64_t granule);
  // Writes the pages libogg has completed; `all` forces out a partial one.
  void writePages(bool all);

  SoundFileDescriptorIo& io_;
  OpusEncoder* encoder_ = nullptr;
  ogg_stream_state ogg_{};
  bool oggReady_ = false;
  int channels_;
  int frameSize_;      // samples per channel in one packet
  int to48k_;          // Ogg positions count samples at 48 kHz
  int preSkip_ = 0;    // the encoder's look-ahead, in the file's rate
  std::int64_t packets_ = 0;
  std::int64_t framesIn_ = 0;  // samples per channel handed to write()
  std::vector<std::int16_t> pending_;  // interleaved, up to one frame
  std::size_t pendingFrames_ = 0;
  std::vector<unsigned char> packet_;
};

}  // namespace Vexlora
