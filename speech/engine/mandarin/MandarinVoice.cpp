#include "MandarinVoice.h"

#include <cstdio>

#include "EspeakLibrary.h"
#include "ContextRules.h"
#include "DocumentNames.h"
#include "LatinSpelling.h"
#include "Lexicon.h"
#include "SimplifiedView.h"
#include "MandarinReading.h"
#include "PreparedText.h"
#include "ScriptRuns.h"
#include "SpokenText.h"
#include "TextPieces.h"

namespace Vexlora::Engine {

MandarinVoice::MandarinVoice(EspeakLibrary& espeak)
    : espeak_(espeak), readings_(espeak, kChineseVoice), dictionary_(UserDictionary::defaultPath()) {
  // Only pure code with its own locking runs here: espeak-ng is never touched.
  warmUp_ = std::async(std::launch::async, [] {
    Lexicon::builtIn().find("的");
    Lexicon::builtIn().characterReading(U'的');
    ContextRules::builtIn();
    simplifiedView(U"們");
  });
}

// The Chinese voice (most pieces are Chinese, Latin words are few), and the
// table that reads characters the lexicon lacks, which would otherwise be
// built again for every piece that has one.
void MandarinVoice::loadVoice() {
  readings_.prepare();
  espeak_.loadVoice(kChineseVoice);
}

void MandarinVoice::refreshUserFiles() { currentDictionary(); }

// The user's dictionary as it is now; what is wrong in it is said once per change.
const PhraseDictionary* MandarinVoice::currentDictionary() {
  bool fresh = false;
  const PhraseDictionary* user = dictionary_.current(&fresh);
  if (fresh && !dictionary_.problems().empty()) std::fputs(dictionary_.describeProblems().c_str(), stderr);
  return user;
}

std::uint32_t MandarinVoice::sampleRate() const { return espeak_.sampleRate(); }

// Piece by piece, so that a long text is never scanned as a whole before it
// is heard; pieces never cut a Latin word or a number.
void MandarinVoice::speak(const PreparedText& text, int rate, AudioSink& sink) {
  const std::u32string_view all(text.codePoints());
  const PhraseDictionary* user = currentDictionary();
  // Names are learned as the text is read: one established in a piece
  // holds for every piece after it, as do those the request brought along
  // (established before this text, in its document).
  DocumentNames names = DocumentNames::read(text.documentNames);
  for (std::size_t piece = 0; piece < all.size();) {
    const std::size_t pieceStop = pieceEnd(all, piece, all.size());
    names.learn(all, piece, pieceStop, Lexicon::builtIn());
    for (const ScriptRun& run : splitScriptRuns(all.substr(piece, pieceStop - piece))) {
      const std::size_t begin = piece + run.begin;
      const std::size_t end = piece + run.end;
      if (run.kind == ScriptKind::Latin) {
        // Acronyms are spelled; other English is handed over as it is.
        const bool spoken = hasAcronym(all, begin, end) ? espeak_.speak(kLatinVoice, rate, spelledLatin(all, begin, end), sink)
                                                        : espeak_.speak(kLatinVoice, rate, text, begin, end, sink);
        if (!spoken) return;
        continue;
      }
      ReadingSources sources;
      sources.fallback = &readings_;
      sources.user = user;
      sources.names = &names;
      const auto parts = readMandarin(all, begin, end, sources);
      if (!espeak_.speak(kChineseVoice, rate, spokenText(all, parts), sink)) return;
    }
    piece = pieceStop;
  }
}

}  // namespace Vexlora::Engine
