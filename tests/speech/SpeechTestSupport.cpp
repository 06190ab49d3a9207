/*
 * Reads a whole WAV file through libsndfile and reduces it to its format, overall loudness and the
 * time that is not silent.
 */
#include "SpeechTestSupport.h"

#include <QFile>
#include <cmath>
#include <sndfile.h>
#include <stdexcept>
#include <vector>

namespace SpeechTest {

WavStats analyzeWav(const QString& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
  if (!f) throw std::runtime_error("cannot read " + path.toStdString());
  std::vector<double> samples(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_double(f, samples.data(), info.frames);
  sf_close(f);
  double sum = 0;
  for (double s : samples) sum += s * s;
  WavStats stats;
  // At 44100 Hz stereo this is 882 * 2 = 1764 values, 20 ms.
  const std::size_t window = static_cast<std::size_t>(info.samplerate / 50 * info.channels);
  // A rate below 50 gives window 0, which would never advance; an incomplete last window is not
  // counted.
  for (std::size_t at = 0; window > 0 && at + window <= samples.size(); at += window) {
    double w = 0;
    for (std::size_t i = at; i < at + window; ++i) w += samples[i] * samples[i];
    // An RMS of 0.01 is -40 dBFS.
    if (std::sqrt(w / double(window)) > 0.01) stats.activeSeconds += 0.02;
  }
  stats.sampleRate = info.samplerate;
  stats.channels = info.channels;
  stats.frames = info.frames;
  stats.rms = samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
  return stats;
}

QString testSink() { return qEnvironmentVariable("VEXLORA_TEST_SINK"); }

}  // namespace SpeechTest
