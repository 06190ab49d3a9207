/*
 * Walks the tokens and the text side by side, collecting undecided polyphones until their sentence
 * ends, then has the model read that sentence once for all of them. Tokens must be in text order,
 * and the vector must not be resized meanwhile, as open points into it.
 */
#include "PolyphoneStage.h"

#include <string>

#include "PolyphoneModel.h"

namespace Vexlora::Engine {

namespace {

// The model was trained on sentences; a long paragraph is read one sentence
// at a time, which also keeps its cost in proportion to the text.
bool endsSentence(char32_t c) {
  return c == U'。' || c == U'！' || c == U'？' || c == U'；' || c == U'!' || c == U'?' || c == U';' || c == U'\n';
}

}  // namespace

void choosePolyphoneReadings(std::u32string_view text, std::vector<ReadingToken>& tokens, const PolyphoneModel& model) {
  std::size_t sentenceBegin = 0;
  std::vector<ReadingToken*> open;  // the sentence's undecided polyphones
  auto readSentence = [&](std::size_t sentenceEnd) {
    if (open.empty()) return;
    std::vector<std::size_t> at;
    // The model counts from the sentence's start: a token at 13 in a sentence beginning at 10 is
    // position 3.
    for (const ReadingToken* token : open) at.push_back(token->begin - sentenceBegin);
    const std::vector<PolyphoneModel::Reading> readings =
        model.read(text.substr(sentenceBegin, sentenceEnd - sentenceBegin), at);
    for (std::size_t i = 0; i < open.size(); ++i) {
      const PolyphoneModel::Reading& reading = readings[i];
      ReadingToken& token = *open[i];
      if (reading.syllable.empty() || reading.syllable == token.syllables.front()) continue;
      // With 0.8 against 0.15 for the default the margin is 0.65, enough for 0.6 but not for 0.7.
      // A default missing from the candidates counts as 0.
      const float margin = reading.confidence - reading.probabilityOf(token.syllables.front());
      if (margin >= model.marginFor(text[token.begin])) token.syllables.assign(1, reading.syllable);
    }
    open.clear();
  };
  std::size_t scanned = 0;
  for (ReadingToken& token : tokens) {
    // Closes earlier sentences before this token is queued, so it lands in its own.
    for (; scanned < token.begin; ++scanned) {
      if (endsSentence(text[scanned])) {
        readSentence(scanned + 1);
        sentenceBegin = scanned + 1;
      }
    }
    if (token.kind == ReadingToken::Kind::Word && token.size() == 1 && !token.settled &&
        token.syllables.size() == 1 && model.decides(text[token.begin])) {
      open.push_back(&token);
    }
  }
  // No later token closes the last sentence, so its end is sought here.
  for (; scanned < text.size() && !open.empty(); ++scanned) {
    if (endsSentence(text[scanned])) break;
  }
  readSentence(scanned < text.size() ? scanned + 1 : text.size());
}

}  // namespace Vexlora::Engine
