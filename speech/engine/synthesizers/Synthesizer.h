// The contract between the request loop and each synthesizer inside the
// engine process.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace Vexlora::Engine {

class PreparedText;

// Where a synthesizer delivers one request's output. Positions are code
// point indexes into the PreparedText; sample offsets count from the start
// of the request.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // Returns false when synthesis must stop (request cancelled).
  virtual bool audio(const std::int16_t* samples, std::size_t count) = 0;
  virtual void word(std::uint64_t sampleOffset, std::size_t begin, std::size_t length) = 0;
  // Samples handed to audio() so far in this request.
  virtual std::uint64_t samplesSoFar() const = 0;
  virtual bool stopRequested() const = 0;
  // Tells the program the request is still being worked on although no
  // audio comes yet (a model loading). May be called from another thread.
  virtual void stillWorking() {}
  // The voice's model starts loading for this request (seconds, the first
  // time), and is loaded: the program shows it meanwhile.
  virtual void loadingStarted() {}
  virtual void loadingFinished() {}
};

class Synthesizer {
 public:
  virtual ~Synthesizer() = default;
  virtual std::uint32_t sampleRate() const = 0;
  // Renders the whole text into the sink, or until the sink asks to stop.
  // Throws std::runtime_error (message for the user) when synthesis fails.
  virtual void speak(const PreparedText& text, int rate, AudioSink& sink) = 0;
  // Waits for whatever the synthesizer prepares in the background after its
  // construction. A process must not fork in the middle of it: the child
  // would find that work half done, with nobody left to finish it.
  virtual void finishPreparing() {}
  // Loads what speaking will need beyond the catalogue (espeak-ng's voice
  // and dictionary) without speaking. A helper engine does it before it
  // forks a process for each piece, which then starts speaking at once.
  // Throws std::runtime_error (message for the user) when loading fails.
  virtual void loadVoice() {}
  // Brings what a request reads from the user's files (the pronunciation
  // dictionary) up to date in this process. A helper engine does it before
  // it forks a process for a piece, so the pieces share what it read instead
  // of each reading and parsing the file again.
  virtual void refreshUserFiles() {}
};

// Speed factor of a rate from -10 to 10: 3^(rate/10), about 1.1x a step,
// 3x at 10 and a third at -10.
inline double speedFactor(int rate) {
  if (rate < -10) rate = -10;
  if (rate > 10) rate = 10;
  return std::pow(3.0, rate / 10.0);
}

}  // namespace Vexlora::Engine
