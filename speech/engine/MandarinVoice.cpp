#include "MandarinVoice.h"

#include "EspeakLibrary.h"
#include "PreparedText.h"
#include "ScriptRuns.h"
#include "TextPieces.h"

namespace Vexlora::Engine {

std::uint32_t MandarinVoice::sampleRate() const { return espeak_.sampleRate(); }

// Piece by piece, so that a long text is never scanned as a whole before it
// is heard; pieces never cut a Latin word.
void MandarinVoice::speak(const PreparedText& text, int rate, AudioSink& sink) {
  const std::u32string_view all(text.codePoints());
  for (std::size_t piece = 0; piece < all.size();) {
    const std::size_t pieceStop = pieceEnd(all, piece, all.size());
    for (const ScriptRun& run : splitScriptRuns(all.substr(piece, pieceStop - piece))) {
      const char* voice = run.kind == ScriptKind::Latin ? kLatinVoice : kChineseVoice;
      if (!espeak_.speak(voice, rate, text, piece + run.begin, piece + run.end, sink)) return;
    }
    piece = pieceStop;
  }
}

}  // namespace Vexlora::Engine
