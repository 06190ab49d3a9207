// One flite voice (English). The voice is loaded on first use; text streams
// through flite's tokenizer utterance by utterance, so long texts start at
// once and never sit in memory as one wave.
#pragma once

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
  using Register = cst_voice_struct* (*)(const char*);

  FliteVoice(Register registerVoice, std::uint32_t sampleRate)
      : register_(registerVoice), sampleRate_(sampleRate) {}
  std::uint32_t sampleRate() const override { return sampleRate_; }
  void speak(const PreparedText& text, int rate, AudioSink& sink) override;

 private:
  struct Run;
  static int onChunk(const cst_wave_struct* wave, int start, int size, int last,
                     cst_audio_streaming_info_struct* info);
  static void reportWords(Run& run, const cst_audio_streaming_info_struct* info);
  cst_voice_struct* voice();

  Register register_;
  std::uint32_t sampleRate_;
  cst_voice_struct* voice_ = nullptr;
  cst_audio_streaming_info_struct* streaming_ = nullptr;
};

}  // namespace Vexlora::Engine
