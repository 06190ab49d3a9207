// Reading WAV files in tests: the header's facts and measures of the sound.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace TestSupport {

struct WavInfo {
  int sampleRate = 0;
  int channels = 0;
  int format = 0;             // container | encoding, as libsndfile gives it
  int subtype = 0;            // SF_FORMAT_PCM_U8, SF_FORMAT_PCM_16...
  qint64 frames = -1;         // -1 when the file cannot be read
  double rms = 0;             // of all samples, full scale = 1
  double activeSeconds = 0;   // time in 20 ms windows louder than -40 dBFS
  std::vector<short> samples; // interleaved, as 16-bit
  bool valid() const { return frames >= 0; }
  double seconds() const { return sampleRate > 0 ? double(frames) / sampleRate : 0; }
};

// Reads the whole file; an unreadable file gives frames == -1.
WavInfo readWav(const QString& path);

// A sine tone to write: `seconds` of it at `rate`, peaking at `amplitude`.
std::vector<std::int16_t> tone(int rate, double seconds, double hz = 440, double amplitude = 8000);

}  // namespace TestSupport
