/*
 * Runs espeak-ng synchronously and turns its callbacks into calls on an AudioSink. Both speak
 * overloads select voice and rate, convert the text to an EspeakInput and describe the stretch in
 * a Run on their stack. synthesize publishes that Run through the static active_ while
 * espeak_Synth runs, and onSynth uses it to map positions and samples. A stop or an exception is
 * recorded in the Run and acted on once espeak_Synth has returned.
 */
#include "EspeakLibrary.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <stdexcept>

#include "EngineProtocol.h"
#include "EspeakSafeCharacters.h"
#include "PreparedText.h"
#include "SpokenText.h"
#include "Synthesizer.h"
#include "TextPieces.h"

namespace Vexlora::Engine {

namespace {
constexpr int kNormalRate = espeakRATE_NORMAL;
}  // namespace

struct EspeakLibrary::Run {
  std::size_t begin;  // where the text handed to espeak-ng starts in the user's text
  std::size_t end;
  const SpokenText* spoken;  // when set, the text handed over; positions map through it
  AudioSink& sink;
  const EspeakInput* input;  // what espeak-ng was given; its positions map back through it
  // Samples the sink already had before this call: with 1000 here, an event at sample 250 is
  // reported at 1250.
  std::uint64_t sampleBase;
  bool stopped = false;
  // Exceptions must not unwind through espeak-ng's C code, so onSynth keeps one here for
  // synthesize to rethrow.
  std::exception_ptr error;
};

EspeakLibrary::Run* EspeakLibrary::active_ = nullptr;

EspeakLibrary::EspeakLibrary(int bufferMs) {
  // espeakINITIALIZE_DONT_EXIT makes missing data come back as an error instead of ending the
  // process, so the constructor can throw.
  const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, bufferMs, nullptr, espeakINITIALIZE_DONT_EXIT);
  if (rate <= 0) throw std::runtime_error("eSpeak NG 无法启动（找不到语音数据）");
  sampleRate_ = static_cast<std::uint32_t>(rate);
  espeak_SetSynthCallback(&EspeakLibrary::onSynth);
}

EspeakLibrary::~EspeakLibrary() { espeak_Terminate(); }

std::vector<EspeakLibrary::Voice> EspeakLibrary::voices() const {
  std::vector<Voice> out;
  const espeak_VOICE** list = espeak_ListVoices(nullptr);
  for (; list && *list; ++list) {
    const espeak_VOICE* v = *list;
    if (!v->identifier || !v->name) continue;
    out.push_back({v->identifier, v->name});
  }
  return out;
}

bool EspeakLibrary::speak(const std::string& voice, int rate, const PreparedText& text, std::size_t begin,
                          std::size_t end, AudioSink& sink) {
  useVoiceAndRate(voice, rate);
  const std::u32string_view all(text.codePoints());
  for (std::size_t piece = begin; piece < end;) {
    if (sink.stopRequested()) return false;
    const std::size_t pieceStop = pieceEnd(all, piece, end);
    const EspeakInput input = espeakSafeInput(all.substr(piece, pieceStop - piece), voice);
    Run run{piece, pieceStop, nullptr, sink, &input, sink.samplesSoFar(), false, nullptr};
    if (!synthesize(input.utf8, run)) return false;
    piece = pieceStop;
  }
  return true;
}

bool EspeakLibrary::speak(const std::string& voice, int rate, const SpokenText& spoken, AudioSink& sink) {
  if (spoken.text.empty()) return true;
  if (sink.stopRequested()) return false;
  useVoiceAndRate(voice, rate);
  const EspeakInput input = espeakSafeInput(spoken.text, voice);
  // begin is 0 because positions stay within the spoken text until onSynth maps them to the user's
  // text.
  Run run{0, spoken.text.size(), &spoken, sink, &input, sink.samplesSoFar(), false, nullptr};
  return synthesize(input.utf8, run);
}

std::string EspeakLibrary::phonemes(const std::string& voice, const std::string& utf8) {
  useVoice(voice);
  const void* text = utf8.c_str();
  std::string out;
  // Hands back one clause a call; text is moved on, and null at the end.
  while (text) {
    const char* clause = espeak_TextToPhonemes(&text, espeakCHARS_UTF8, 0);
    if (clause) out += clause;
  }
  return out;
}

// Adding 0.5 before the truncating cast rounds to the nearest whole rate: a factor of 1.5 on the
// normal 175 gives 262.5, so 263.
void EspeakLibrary::useVoiceAndRate(const std::string& voice, int rate) {
  useVoice(voice);
  // Set after the voice, so a voice's own defaults never override it.
  const int wordsPerMinute = std::clamp(static_cast<int>(kNormalRate * speedFactor(rate) + 0.5), espeakRATE_MINIMUM,
                                        espeakRATE_MAXIMUM);
  espeak_SetParameter(espeakRATE, wordsPerMinute, 0);
}

// Loading a voice reads its dictionary (the Mandarin one is 1.6 MB): only
// when it changes.
void EspeakLibrary::useVoice(const std::string& voice) {
  if (voice == voice_) return;
  // Cleared first, so a failed switch leaves no voice recorded and going back to the previous one
  // loads it again.
  voice_.clear();
  if (espeak_SetVoiceByName(voice.c_str()) != EE_OK) {
    throw EngineProtocol::RequestFailure(EngineProtocol::FailureReason::Synthesis,
                                         {EngineProtocol::FailureDetail::EspeakVoice, voice});
  }
  voice_ = voice;
}

bool EspeakLibrary::synthesize(const std::string& utf8, Run& run) {
  active_ = &run;
  const espeak_ERROR result =
      espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
  // Cleared before anything below can throw, since run lives on the caller's stack and the pointer
  // would dangle.
  active_ = nullptr;
  if (run.error) std::rethrow_exception(run.error);
  if (result != EE_OK) {
    throw EngineProtocol::RequestFailure(EngineProtocol::FailureReason::Synthesis,
                                         {EngineProtocol::FailureDetail::EspeakSynthesis, std::to_string(result)});
  }
  return !run.stopped;
}

int EspeakLibrary::onSynth(short* samples, int count, espeak_EVENT* events) {
  Run* run = active_;
  // Returning 1 tells espeak-ng to abort; a callback arriving after a stop or an error passes
  // nothing more to the sink.
  if (!run || run->stopped || run->error) return 1;
  try {
    for (const espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
      // text_position is 1-based, in code points of the text passed in;
      // sample counts from the start of this espeak_Synth call.
      if (e->type != espeakEVENT_WORD || e->length <= 0 || e->text_position < 1) continue;
      const auto first = static_cast<std::size_t>(e->text_position - 1);
      const std::size_t position = run->begin + run->input->source(first);
      if (position >= run->end) continue;
      const std::size_t last = run->begin + run->input->source(first + static_cast<std::size_t>(e->length) - 1);
      // Covers first to last inclusive, at least one code point, cut at the run's end: position
      // 205, last 207 and end 207 give min(3, 2) = 2.
      const std::size_t length = std::min(std::max(last + 1, position + 1) - position, run->end - position);
      const std::uint64_t sample = run->sampleBase + static_cast<std::uint64_t>(std::max(e->sample, 0));
      if (run->spoken) {
        const auto [from, to] = run->spoken->source(position, length);
        run->sink.word(sample, from, to - from);
      } else {
        run->sink.word(sample, position, length);
      }
    }
    if (samples && count > 0 && !run->sink.audio(samples, static_cast<std::size_t>(count))) {
      run->stopped = true;
      return 1;
    }
    // Checked even when a callback brings no audio, so a cancel need not wait for the next
    // samples.
    if (run->sink.stopRequested()) {
      run->stopped = true;
      return 1;
    }
  } catch (...) {
    run->error = std::current_exception();
    return 1;
  }
  return 0;
}

}  // namespace Vexlora::Engine
