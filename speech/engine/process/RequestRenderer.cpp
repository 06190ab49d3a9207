#include "RequestRenderer.h"

#include <algorithm>

#include "EngineProtocol.h"
#include "FrameWriter.h"
#include "PreparedText.h"
#include "RequestQueue.h"

namespace Vexlora::Engine {

namespace EP = EngineProtocol;

bool RequestRenderer::audio(const std::int16_t* samples, std::size_t count) {
  while (count > 0) {
    if (!queue_.waitForCredit()) return false;
    const std::size_t n = std::min(count, kMaxChunkSamples);
    out_.write(EP::encodeAudio(request_, samples, n));
    queue_.spendCredit(static_cast<std::int64_t>(n * sizeof(std::int16_t)));
    samples_ += n;
    samples += n;
    count -= n;
  }
  return true;
}

void RequestRenderer::word(std::uint64_t sampleOffset, std::size_t begin, std::size_t length) {
  // Synthesizers repeat positions (numbers are read digit group by digit
  // group), go backwards, or report empty words: keep only words that start
  // where the last one ended or later, clamped to the text.
  if (length == 0 || begin < wordsEnd_ || begin >= text_.size()) return;
  const std::size_t end = std::min(begin + length, text_.size());
  wordsEnd_ = end;
  const std::uint32_t position = text_.utf16Position(begin);
  out_.write(EP::encode(EP::WordEvent{request_, sampleOffset, position, text_.utf16Position(end) - position}));
}

void RequestRenderer::stillWorking() {
  const std::int16_t none = 0;
  out_.write(EP::encodeAudio(request_, &none, 0));
}

void RequestRenderer::loadingStarted() { out_.write(EP::encode(EP::LoadingMessage{request_, EP::LoadingStage::Started})); }

void RequestRenderer::loadingFinished() { out_.write(EP::encode(EP::LoadingMessage{request_, EP::LoadingStage::Loaded})); }

bool RequestRenderer::stopRequested() const { return queue_.cancelled(); }

}  // namespace Vexlora::Engine
