// A compressed sound file's encoder that we drive ourselves instead of
// through libsndfile, where its settings for speech (the encoder's speed
// against its quality) cannot be reached through libsndfile. It writes its
// bytes through the writer's descriptor I/O, which keeps the first refusal
// of the system for the writer to report; the encoder's own failures are
// thrown as exceptions with a reason for the user.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vexlora {

class SoundEncoder {
 public:
  virtual ~SoundEncoder() = default;
  // Encodes `frames` frames of interleaved 16-bit samples.
  virtual void write(const std::int16_t* samples, std::size_t frames) = 0;
  // Encodes what the encoder still holds and completes the stream's headers.
  virtual void finish() = 0;
};

}  // namespace Vexlora
