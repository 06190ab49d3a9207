#include "FliteVoice.h"

#include <dlfcn.h>
#include <flite.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "EngineProtocol.h"
#include "PreparedText.h"
#include "TextPieces.h"

namespace Vexlora::Engine {

namespace {

namespace EP = EngineProtocol;

[[noreturn]] void fail(std::vector<std::string> fields) {
  throw EP::RequestFailure(EP::FailureReason::Synthesis, std::move(fields));
}

}  // namespace

struct FliteVoice::Run {
  const PreparedText& text;
  const std::string& utf8;                        // of the piece
  const std::vector<std::uint32_t>& byteOffsets;  // of every code point of the piece
  std::size_t pieceBegin;                         // code point of the text where the piece starts
  AudioSink& sink;
  std::uint32_t sampleRate;
  std::uint64_t utteranceBase = 0;  // request sample where the current utterance starts
  std::size_t searchFrom = 0;       // byte after the last token found in the text
  bool stopped = false;
  std::exception_ptr error;
};

cst_voice* FliteVoice::voice() {
  static std::once_flag init;
  std::call_once(init, [] { flite_init(); });
  if (!voice_) {
    // Kept open for the life of the process, as the voice is.
    const std::string library = "libflite_" + name_ + ".so.1";
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) fail({EP::FailureDetail::FliteVoice, name_, ::dlerror()});
    using Register = cst_voice* (*)(const char*);
    const auto registerVoice = reinterpret_cast<Register>(::dlsym(handle, ("register_" + name_).c_str()));
    if (!registerVoice) fail({EP::FailureDetail::FliteVoice, name_, ::dlerror()});
    voice_ = registerVoice(nullptr);
    if (!voice_) fail({EP::FailureDetail::FliteVoice, name_, ""});
    streaming_ = new_audio_streaming_info();
    streaming_->asc = &FliteVoice::onChunk;
    // The voice's features own the streaming info from here on.
    feat_set(voice_->features, "streaming_info", audio_streaming_info_val(streaming_));
  }
  return voice_;
}

void FliteVoice::speak(const PreparedText& text, int rate, AudioSink& sink) {
  cst_voice* v = voice();
  feat_set_float(v->features, "duration_stretch", static_cast<float>(1.0 / speedFactor(rate)));
  const std::u32string_view all(text.codePoints());
  for (std::size_t begin = 0; begin < all.size() && !sink.stopRequested();) {
    const std::size_t end = pieceEnd(all, begin, all.size(), kPieceLength);
    if (!speakPiece(v, text, begin, end, sink)) return;
    begin = end;
  }
}

bool FliteVoice::speakPiece(cst_voice* v, const PreparedText& text, std::size_t begin, std::size_t end,
                            AudioSink& sink) {
  std::vector<std::uint32_t> byteOffsets;
  const std::string utf8 = text.utf8(begin, end, &byteOffsets);
  Run run{text, utf8, byteOffsets, begin, sink, sampleRate_, 0, 0, false, nullptr};
  streaming_->userdata = &run;
  cst_tokenstream* ts = ts_open_string(utf8.c_str(), get_param_string(v->features, "text_whitespace", nullptr),
                                       get_param_string(v->features, "text_singlecharsymbols", nullptr),
                                       get_param_string(v->features, "text_prepunctuation", nullptr),
                                       get_param_string(v->features, "text_postpunctuation", nullptr));
  if (!ts) fail({EP::FailureDetail::FliteText});
  flite_ts_to_speech(ts, v, "none");  // closes ts itself
  streaming_->userdata = nullptr;
  if (run.error) std::rethrow_exception(run.error);
  return !run.stopped;
}

int FliteVoice::onChunk(const cst_wave* wave, int start, int size, int, cst_audio_streaming_info* info) {
  Run* run = static_cast<Run*>(info->userdata);
  if (!run || run->stopped || run->error) return CST_AUDIO_STREAM_STOP;
  try {
    if (static_cast<std::uint32_t>(wave->sample_rate) != run->sampleRate) {
      fail({EP::FailureDetail::FliteSampleRate});
    }
    if (start == 0) {  // a new utterance begins
      run->utteranceBase = run->sink.samplesSoFar();
      reportWords(*run, info);
    }
    if (size > 0 && !run->sink.audio(wave->samples + start, static_cast<std::size_t>(size))) {
      run->stopped = true;
      return CST_AUDIO_STREAM_STOP;
    }
    if (run->sink.stopRequested()) {
      run->stopped = true;
      return CST_AUDIO_STREAM_STOP;
    }
  } catch (...) {
    run->error = std::current_exception();
    return CST_AUDIO_STREAM_STOP;
  }
  return CST_AUDIO_STREAM_CONT;
}

// Each token of the utterance carries its byte position in the text
// (file_pos); its first word's first segment gives the time it is spoken.
void FliteVoice::reportWords(Run& run, const cst_audio_streaming_info* info) {
  if (!info->utt) return;
  cst_relation* tokens = utt_relation(info->utt, "Token");
  if (!tokens) return;
  for (const cst_item* token = relation_head(tokens); token; token = item_next(token)) {
    const cst_item* word = item_daughter(token);
    if (!word || !item_feat_present(token, "file_pos")) continue;
    const std::string name = item_feat_string(token, "name");
    if (name.empty()) continue;
    // file_pos is close to the token but not always on it (leading
    // punctuation, the text's last token): look for the name around it.
    constexpr std::size_t kSlack = 16;
    const auto filePos = static_cast<std::size_t>(std::max(item_feat_int(token, "file_pos"), 0));
    const std::size_t byte = run.utf8.find(name, std::max(filePos > kSlack ? filePos - kSlack : 0, run.searchFrom));
    if (byte == std::string::npos || byte > filePos + kSlack) continue;
    run.searchFrom = byte + name.size();
    const float seconds = ffeature_float(word, "R:SylStructure.daughter1.daughter1.R:Segment.p.end");
    if (seconds <= 0.0f) continue;
    const auto first = std::lower_bound(run.byteOffsets.begin(), run.byteOffsets.end(), byte);
    const auto last = std::lower_bound(first, run.byteOffsets.end(), byte + name.size());
    if (first == run.byteOffsets.end() || *first != byte) continue;
    const auto sample = static_cast<std::uint64_t>(seconds * static_cast<float>(run.sampleRate));
    run.sink.word(run.utteranceBase + sample, run.pieceBegin + static_cast<std::size_t>(first - run.byteOffsets.begin()),
                  static_cast<std::size_t>(last - first));
  }
}

}  // namespace Vexlora::Engine
