#include "NeuralVoice.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "NeuralModel.h"
#include "PreparedText.h"
#include "SentencePieces.h"

namespace Vexlora::Engine {

namespace {

constexpr std::size_t kBlock = 4096;

// Float samples in [-1, 1] to 16-bit, in blocks on the stack.
bool deliver(const float* samples, std::size_t count, AudioSink& sink) {
  std::int16_t block[kBlock];
  while (count > 0) {
    const std::size_t n = std::min(count, kBlock);
    for (std::size_t i = 0; i < n; ++i) {
      const float v = std::clamp(samples[i], -1.0f, 1.0f);
      block[i] = static_cast<std::int16_t>(std::lrint(v * 32767.0f));
    }
    if (!sink.audio(block, n)) return false;
    samples += n;
    count -= n;
  }
  return !sink.stopRequested();
}

}  // namespace

std::uint32_t NeuralVoice::sampleRate() const {
  model_->load();
  return model_->sampleRate();
}

void NeuralVoice::speak(const PreparedText& text, int rate, AudioSink& sink) {
  const std::u32string_view all(text.codePoints());
  const auto speed = static_cast<float>(speedFactor(rate));
  for (std::size_t piece = 0; piece < all.size();) {
    if (sink.stopRequested()) return;
    const std::size_t pieceStop = sentenceEnd(all, piece);
    const auto words = markedWords(all, piece, pieceStop);
    if (!words.empty()) {
      // sherpa-onnx hands back a piece in one stretch per sentence it finds
      // in it, with the share of them done: the words go with the stretch
      // their share of the piece falls into, spread evenly over its samples.
      std::size_t wordsDone = 0;
      const auto onAudio = [&](const float* samples, std::size_t count, float progress) {
        std::size_t until = progress >= 1.0f ? words.size()
                                             : static_cast<std::size_t>(std::lround(progress * static_cast<float>(words.size())));
        until = std::clamp(until, std::min(wordsDone + 1, words.size()), words.size());
        const std::uint64_t start = sink.samplesSoFar();
        const std::size_t share = until - wordsDone;
        for (std::size_t k = 0; k < share; ++k) {
          const auto& [begin, end] = words[wordsDone + k];
          sink.word(start + count * k / share, begin, end - begin);
        }
        wordsDone = until;
        return deliver(samples, count, sink);
      };
      if (!model_->generate(text.utf8(piece, pieceStop), speaker_, speed, onAudio)) return;
    }
    piece = pieceStop;
  }
}

}  // namespace Vexlora::Engine
