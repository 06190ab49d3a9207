#include "MandarinVoice.h"

#include "EspeakLibrary.h"
#include "PreparedText.h"
#include "ScriptRuns.h"

namespace Vexlora::Engine {

std::uint32_t MandarinVoice::sampleRate() const { return espeak_.sampleRate(); }

void MandarinVoice::speak(const PreparedText& text, int rate, AudioSink& sink) {
  const std::u32string_view all(text.codePoints());
  for (const ScriptRun& run : splitScriptRuns(all)) {
    const char* voice = run.kind == ScriptKind::Latin ? kLatinVoice : kChineseVoice;
    if (!espeak_.speak(voice, rate, text, run.begin, run.end, sink)) return;
  }
}

}  // namespace Vexlora::Engine
