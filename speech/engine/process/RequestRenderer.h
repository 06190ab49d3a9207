// Turns one request's synthesized output into frames: Audio in chunks of at
// most kMaxChunkSamples, sent only while the program has granted credit, and
// Word frames at increasing UTF-16 positions of the request's text.
#pragma once

#include <cstdint>

#include "Synthesizer.h"

namespace Vexlora::Engine {

class FrameWriter;
class PreparedText;
class RequestQueue;

class RequestRenderer : public AudioSink {
 public:
  static constexpr std::size_t kMaxChunkSamples = 4096;

  RequestRenderer(std::uint32_t request, const PreparedText& text, RequestQueue& queue, FrameWriter& out)
      : request_(request), text_(text), queue_(queue), out_(out) {}

  bool audio(const std::int16_t* samples, std::size_t count) override;
  void word(std::uint64_t sampleOffset, std::size_t begin, std::size_t length) override;
  std::uint64_t samplesSoFar() const override { return samples_; }
  bool stopRequested() const override;
  // An Audio frame without samples: the program's hang check counts every
  // frame, and this one adds nothing to the audio.
  void stillWorking() override;
  void loadingStarted() override;
  void loadingFinished() override;

 private:
  std::uint32_t request_;
  const PreparedText& text_;
  RequestQueue& queue_;
  FrameWriter& out_;
  std::uint64_t samples_ = 0;
  std::size_t wordsEnd_ = 0;  // code point where the last reported word ends
};

}  // namespace Vexlora::Engine
