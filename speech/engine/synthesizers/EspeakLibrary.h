// espeak-ng in synchronous mode. Not thread-safe: create it and call it on the
// synthesis thread only. One instance per process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>
#include <espeak-ng/speak_lib.h>

namespace Vexlora::Engine {

class AudioSink;
class PreparedText;
struct SpokenText;

class EspeakLibrary {
 public:
  struct Voice {
    std::string identifier;  // e.g. "sit/yue", "gmw/en-US"
    std::string name;        // e.g. "Chinese_(Cantonese)"
  };

  // Throws std::runtime_error when espeak-ng cannot start (no data).
  // bufferMs is how much audio espeak-ng hands over at a time: little for a
  // quick start when reading aloud, more where only throughput counts.
  explicit EspeakLibrary(int bufferMs = 100);
  ~EspeakLibrary();
  EspeakLibrary(const EspeakLibrary&) = delete;
  EspeakLibrary& operator=(const EspeakLibrary&) = delete;

  std::uint32_t sampleRate() const { return sampleRate_; }
  std::vector<Voice> voices() const;

  // Speaks code points [begin, end) of the text with a voice (identifier or
  // language name as espeak_SetVoiceByName takes it) as plain text: no SSML,
  // no phoneme input. A long stretch goes to espeak-ng piece by piece (see
  // TextPieces.h). Word positions and sample offsets reach the sink relative
  // to the whole text and the whole request. Returns false when the sink
  // asked to stop.
  bool speak(const std::string& voice, int rate, const PreparedText& text, std::size_t begin, std::size_t end,
             AudioSink& sink);

  // Speaks a text made for the synthesizer in one go; word positions reach
  // the sink as the stretches of the user's text they stand for.
  bool speak(const std::string& voice, int rate, const SpokenText& spoken, AudioSink& sink);

  // Loads a voice and its dictionary without speaking, so that speaking
  // later starts at once. Throws std::runtime_error when it cannot load.
  void loadVoice(const std::string& voice) { useVoice(voice); }

  // espeak-ng's phonemes for a UTF-8 text in a voice ("ts.'ong51_|" for 重).
  std::string phonemes(const std::string& voice, const std::string& utf8);

 private:
  struct Run;
  static int onSynth(short* samples, int count, espeak_EVENT* events);
  void useVoice(const std::string& voice);
  void useVoiceAndRate(const std::string& voice, int rate);
  bool synthesize(const std::string& utf8, Run& run);

  std::uint32_t sampleRate_ = 0;
  std::string voice_;  // loaded in espeak-ng now; empty when unknown
  static Run* active_;
};

}  // namespace Vexlora::Engine
