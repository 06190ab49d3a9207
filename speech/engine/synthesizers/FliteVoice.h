// One flite voice (English). The voice is loaded on first use, with its
// library (libflite_cmu_us_NAME.so.1, opened then); text goes to
// flite piece by piece (TextPieces.h) and streams through its tokenizer
// utterance by utterance, so long texts start at once, never sit in memory
// as one wave, and a text without punctuation never becomes one utterance
// (flite's work on an utterance grows faster than its length).
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "Synthesizer.h"

struct cst_voice_struct;
struct cst_audio_streaming_info_struct;
struct cst_wave_struct;

namespace Vexlora::Engine {

class FliteVoice : public Synthesizer {
 public:
  // name: the voice's name in flite, "cmu_us_slt".
  FliteVoice(std::string name, std::uint32_t sampleRate) : name_(std::move(name)), sampleRate_(sampleRate) {}
  std::uint32_t sampleRate() const override { return sampleRate_; }
  void speak(const PreparedText& text, int rate, AudioSink& sink) override;

 private:
  // Shorter than other voices' pieces: flite is the slowest voice, and an
  // utterance of a whole piece without punctuation must start quickly.
  static constexpr std::size_t kPieceLength = 500;

  struct Run;
  // Speaks code points [begin, end); false when the sink asked to stop.
  bool speakPiece(cst_voice_struct* voice, const PreparedText& text, std::size_t begin, std::size_t end,
                  AudioSink& sink);
  static int onChunk(const cst_wave_struct* wave, int start, int size, int last,
                     cst_audio_streaming_info_struct* info);
  static void reportWords(Run& run, const cst_audio_streaming_info_struct* info);
  cst_voice_struct* voice();

  std::string name_;
  std::uint32_t sampleRate_;
  cst_voice_struct* voice_ = nullptr;
  cst_audio_streaming_info_struct* streaming_ = nullptr;
};

}  // namespace Vexlora::Engine
