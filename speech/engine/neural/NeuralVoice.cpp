#include "NeuralVoice.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "Heartbeat.h"
#include "ModelText.h"
#include "NeuralModel.h"
#include "PreparedText.h"
#include "SentencePieces.h"
#include "UserDictionary.h"

namespace Vexlora::Engine {

namespace {

constexpr std::size_t kBlock = 4096;
// Well inside the program's hang limit of 10 s.
constexpr std::chrono::milliseconds kHeartbeat{1000};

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

void NeuralVoice::refreshUserFiles() {
  if (dictionary_) dictionary_->current();
}

std::uint32_t NeuralVoice::sampleRate() const {
  model_->load();
  return model_->sampleRate();
}

void NeuralVoice::speak(const PreparedText& text, int rate, AudioSink& sink) {
  if (!model_->isLoaded()) {
    // A model of several hundred MB takes longer to load than the program
    // waits for an engine that sends nothing.
    sink.loadingStarted();
    {
      const Heartbeat heartbeat(kHeartbeat, [&sink] { sink.stillWorking(); });
      model_->load();
    }
    sink.loadingFinished();
  }
  // Read after loading: the metadata is then the model's own.
  const bool chinese = speaksChinese(model_->metadata());
  const PhraseDictionary* user = chinese && dictionary_ ? dictionary_->current() : nullptr;
  const std::u32string_view all(text.codePoints());
  const auto speed = static_cast<float>(speedFactor(rate));
  std::vector<float> audio;
  for (std::size_t piece = 0; piece < all.size();) {
    if (sink.stopRequested()) return;
    const std::size_t pieceStop = sentenceEnd(all, piece);
    const auto words = markedWords(all, piece, pieceStop);
    if (!words.empty()) {
      // A piece comes back from sherpa-onnx in a stretch per sentence it
      // finds in it; they are gathered so that the words can be spread over
      // the whole piece, each by its length in characters.
      audio.clear();
      const auto gather = [&](const float* samples, std::size_t count) {
        audio.insert(audio.end(), samples, samples + count);
        return !sink.stopRequested();
      };
      const std::string said = chinese ? chineseModelText(all, piece, pieceStop, user) : text.utf8(piece, pieceStop);
      if (!model_->generate(said, speaker_, speed, gather)) return;
      std::size_t characters = 0;
      for (const auto& [begin, end] : words) characters += end - begin;
      const std::uint64_t start = sink.samplesSoFar();
      std::size_t before = 0;
      for (const auto& [begin, end] : words) {
        sink.word(start + audio.size() * before / characters, begin, end - begin);
        before += end - begin;
      }
      if (!deliver(audio.data(), audio.size(), sink)) return;
    }
    piece = pieceStop;
  }
}

}  // namespace Vexlora::Engine
