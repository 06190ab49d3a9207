/*
 * Compares the words of a voice folder's lexicon files, and then the marks its model needs, with
 * the token set read from its tokens file. The set is loaded once and serves both steps; the
 * second runs only for a model with the plain lexicon front end. The first problem ends the check
 * with an exception, so a normal return means that none was found.
 */
#include "TokenCheck.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace Vexlora::Engine {

namespace {

namespace EP = EngineProtocol;

[[noreturn]] void fail(std::vector<std::string> fields) {
  throw EP::RequestFailure(EP::FailureReason::VoiceModel, std::move(fields));
}

// tokens.txt: "TOKEN ID" a line; a line holding only an id is the blank " ".
std::set<std::string> readTokens(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail({EP::FailureDetail::ModelUnreadable, "tokens.txt"});
  std::set<std::string> tokens;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string first, second;
    fields >> first;
    if (first.empty()) continue;
    // A line "a 5" gives the token "a". A line "  3" yields one field only, the id, because >>
    // skips the spaces that were the token.
    if (fields >> second) {
      tokens.insert(first);
    } else {
      tokens.insert(" ");
    }
  }
  return tokens;
}

void checkLexicon(const std::string& path, const std::string& name, const std::set<std::string>& tokens) {
  std::ifstream in(path);
  if (!in) fail({EP::FailureDetail::ModelUnreadable, name});
  std::string line;
  for (std::size_t number = 1; std::getline(in, line); ++number) {
    std::istringstream fields(line);
    std::string word, token;
    fields >> word;
    // The first field is the word itself; for "hello h e" only h and e are looked up. Blank lines
    // count too, so the number reported is the line's place in the file.
    while (fields >> token) {
      if (!tokens.count(token)) fail({EP::FailureDetail::ModelLexiconToken, name, std::to_string(number), token});
    }
  }
}

// The plain lexicon front end of a VITS model: no espeak-ng data, no jieba
// or character front end, not MeloTTS.
bool usesPlainLexicon(const VoiceFolderLayout& layout, const OnnxMetadata& metadata) {
  return layout.family == VoiceModelFamily::Vits && layout.espeakData.empty() &&
         metadataValue(metadata, "jieba") != "1" && metadataValue(metadata, "use_g2pw") != "1" &&
         metadataValue(metadata, "frontend") != "characters" && metadataValue(metadata, "model_type") != "melo-vits";
}

}  // namespace

void checkTokens(const std::string& folder, const VoiceFolderLayout& layout, const OnnxMetadata& metadata) {
  const std::set<std::string> tokens = readTokens(folder + '/' + layout.tokens);
  for (const std::string& lexicon : layout.lexicons) checkLexicon(folder + '/' + lexicon, lexicon, tokens);
  if (!usesPlainLexicon(layout, metadata)) return;

  auto require = [&tokens](const std::string& token) {
    if (!tokens.count(token)) fail({EP::FailureDetail::ModelMissingToken, token});
  };
  const std::string language = lowerAscii(metadataValue(metadata, "language"));
  if (language.empty()) fail({EP::FailureDetail::ModelNoLanguage});
  if (language == "chinese") {
    // Chinese needs eos only beside sil, and returns before the blank and punctuation are
    // required.
    if (tokens.count("sil")) require("eos");
    return;
  }
  require(" ");
  std::istringstream marks(metadataValue(metadata, "punctuation"));
  // The marks are separated by white space: ", . !" requires three tokens, an empty list none.
  for (std::string mark; marks >> mark;) require(mark);
}

}  // namespace Vexlora::Engine
