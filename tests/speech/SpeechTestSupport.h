// Helpers for the speech tests: WAV measurements and the null sink.
#pragma once

#include <QString>

namespace SpeechTest {

struct WavStats {
  int sampleRate = 0;
  int channels = 0;
  qint64 frames = 0;
  double rms = 0;            // of all samples, full scale = 1
  double activeSeconds = 0;  // time in 20 ms windows louder than -40 dBFS
  double seconds() const { return sampleRate > 0 ? double(frames) / sampleRate : 0; }
};
// Throws std::runtime_error when the file cannot be read.
WavStats analyzeWav(const QString& path);

// The null sink named by VEXLORA_TEST_SINK, empty when unset.
QString testSink();

}  // namespace SpeechTest
