/*
 * Measures a sound file through libsndfile and makes sine samples for tests to write. A file that
 * cannot be opened returns the untouched WavInfo, whose frames of -1 makes valid() false.
 */
#include "WavFile.h"

#include <QFile>
#include <cmath>
#include <sndfile.h>

namespace TestSupport {

WavInfo readWav(const QString& path) {
  WavInfo wav;
  SF_INFO info{};
  SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
  if (!file) return wav;
  wav.sampleRate = info.samplerate;
  wav.channels = info.channels;
  wav.format = info.format;
  wav.subtype = info.format & SF_FORMAT_SUBMASK;
  wav.frames = info.frames;
  wav.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_short(file, wav.samples.data(), info.frames);
  sf_close(file);
  double sum = 0;
  for (short s : wav.samples) sum += double(s) * s;
  const double full = 32768.0 * 32768.0;
  wav.rms = wav.samples.empty() ? 0 : std::sqrt(sum / full / double(wav.samples.size()));
  // Interleaved samples in 20 ms: at 22050 Hz stereo 22050 / 50 * 2 = 882. A last, shorter window
  // is not counted, and the limit 0.01 is an RMS of about 328 in 16-bit steps.
  const std::size_t window = static_cast<std::size_t>(info.samplerate / 50 * info.channels);
  for (std::size_t at = 0; window > 0 && at + window <= wav.samples.size(); at += window) {
    double w = 0;
    for (std::size_t i = at; i < at + window; ++i) w += double(wav.samples[i]) * wav.samples[i];
    if (std::sqrt(w / full / double(window)) > 0.01) wav.activeSeconds += 0.02;
  }
  return wav;
}

std::vector<std::int16_t> tone(int rate, double seconds, double hz, double amplitude) {
  std::vector<std::int16_t> s(std::size_t(std::lround(rate * seconds)));
  for (std::size_t i = 0; i < s.size(); ++i) {
    s[i] = std::int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * double(i) / rate)));
  }
  return s;
}

}  // namespace TestSupport
