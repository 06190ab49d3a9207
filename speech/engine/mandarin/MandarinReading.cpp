/*
 * Turns a stretch of text into pinyin parts by passing one list of tokens through successive
 * stages. tokenize cuts the stretch into tokens, readCharacters fills in words that have no
 * complete reading, the context rules, the polyphone model and the tone changes then work on the
 * same list in place, and compose turns it into parts. Token positions count from the start of the
 * local view, not of the whole text, until compose shifts them back.
 */
#include "MandarinReading.h"

#include "ChineseNumbers.h"
#include "ContextRules.h"
#include "DocumentNames.h"
#include "Lexicon.h"
#include "PhraseDictionary.h"
#include "PreparedText.h"
#include "ReadingTokens.h"
#include "SimplifiedView.h"
#include "ToneChanges.h"
#include "WordSegmenter.h"
#include "polyphone/PolyphoneModel.h"
#include "polyphone/PolyphoneStage.h"

namespace Vexlora::Engine {

namespace {

// Stage: number expressions, the user's entries and the names the document
// established, which nothing after changes; the stretches between them are
// cut into words.
std::vector<ReadingToken> tokenize(std::u32string_view text, std::size_t from, const ReadingSources& sources,
                                   const Lexicon& lexicon) {
  std::vector<ReadingToken> tokens;
  std::size_t free = from;
  auto flushWords = [&](std::size_t upTo) {
    // Segment positions are stored unchanged, so they count from the start of text, not from free.
    // Two fixed tokens side by side leave free equal to upTo, an empty stretch.
    for (const Segment& s : segmentWords(text, free, upTo, lexicon)) {
      ReadingToken token{s.begin, s.end, ReadingToken::Kind::Word, s.tag, {}};
      for (const std::string_view syllable : splitAtSpaces(s.syllables)) token.syllables.emplace_back(syllable);
      tokens.push_back(std::move(token));
    }
  };
  // The earliest start wins, and at the same start a user entry comes before a name and a name
  // before a number. An entry that would begin inside a number already taken is therefore not
  // tried.
  for (std::size_t i = from; i < text.size();) {
    if (sources.user) {
      if (auto entry = sources.user->longestAt(text, i)) {
        // The words before the entry go in first, which keeps the tokens in text order as compose
        // needs.
        flushWords(i);
        ReadingToken token{i, i + entry->length, ReadingToken::Kind::User, "x", {}};
        for (const std::string_view syllable : splitAtSpaces(entry->syllables)) token.syllables.emplace_back(syllable);
        tokens.push_back(std::move(token));
        free = i += entry->length;
        continue;
      }
    }
    if (sources.names) {
      if (auto name = sources.names->nameAt(text, i, lexicon)) {
        flushWords(i);
        tokens.push_back({i, i + name->length, ReadingToken::Kind::Name, "nr", std::move(name->syllables)});
        free = i += name->length;
        continue;
      }
    }
    // The whole text is passed, so the context characters before from stay visible although no
    // token is made of them.
    if (auto number = readNumberAt(text, i)) {
      flushWords(i);
      tokens.push_back({i, number->end, ReadingToken::Kind::Number, "m", std::move(number->syllables)});
      free = i = number->end;
      continue;
    }
    ++i;
  }
  flushWords(text.size());
  return tokens;
}

// Stage: the characters of words without a reading of their own are read
// with their most frequent reading.
void readCharacters(std::u32string_view text, std::u32string_view original, std::vector<ReadingToken>& tokens,
                    const Lexicon& lexicon, CharacterReadings* fallback) {
  for (ReadingToken& token : tokens) {
    // A reading is kept only with exactly one syllable per character; any other count is discarded
    // and rebuilt character by character.
    if (token.kind != ReadingToken::Kind::Word || token.syllables.size() == token.size()) continue;
    token.syllables.clear();
    for (std::size_t i = token.begin; i < token.end; ++i) {
      std::string syllable(lexicon.characterReading(text[i]));
      // The fallback is asked about the character as written, not its simplified form. A syllable
      // still empty is pushed all the same, so that syllable i keeps belonging to character i.
      if (syllable.empty() && isHanCharacter(original[i]) && fallback) syllable = fallback->syllableOf(original[i]);
      token.syllables.push_back(std::move(syllable));
    }
  }
}

// Stage: the parts espeak-ng is handed, positions in the whole text.
std::vector<ReadingPart> compose(const std::vector<ReadingToken>& tokens, std::size_t offset) {
  std::vector<ReadingPart> parts;
  auto add = [&](std::size_t begin, std::size_t end, std::string pinyin) {
    // Neighbouring unread characters grow one part: with offset 6, characters 0 and 1 give 6 to 7,
    // then 6 to 8.
    if (pinyin.empty() && !parts.empty() && parts.back().pinyin.empty()) {
      parts.back().end = offset + end;
      return;
    }
    parts.push_back({offset + begin, offset + end, std::move(pinyin)});
  };
  for (const ReadingToken& token : tokens) {
    // A number's syllables do not match its characters one to one, so they are joined into a
    // single part.
    if (token.kind == ReadingToken::Kind::Number) {
      std::string pinyin;
      for (const std::string& s : token.syllables) pinyin += (pinyin.empty() ? "" : " ") + s;
      add(token.begin, token.end, std::move(pinyin));
      continue;
    }
    for (std::size_t i = 0; i < token.size(); ++i) {
      add(token.begin + i, token.begin + i + 1, i < token.syllables.size() ? token.syllables[i] : std::string());
    }
  }
  return parts;
}

}  // namespace

std::vector<ReadingPart> readMandarin(std::u32string_view text, std::size_t begin, std::size_t end,
                                      const ReadingSources& sources) {
  if (end > text.size()) end = text.size();
  if (begin >= end) return {};
  const Lexicon& lexicon = sources.lexicon ? *sources.lexicon : Lexicon::builtIn();
  const ContextRules& rules = sources.rules ? *sources.rules : ContextRules::builtIn();
  // A few characters before the stretch are seen, not read: the letters of
  // G1503 or CA1234 make the digits a code.
  const std::size_t context = std::min<std::size_t>(begin, 4);
  // With begin 10, context is 4 and the view starts at 6; a token at 4 comes back as 6 + 4 = 10.
  const std::u32string_view original = text.substr(begin - context, end - begin + context);
  // The view must keep one character per original character, since both are indexed with the same
  // positions.
  const std::u32string view = sources.simplify ? simplifiedView(original) : std::u32string(original);

  std::vector<ReadingToken> tokens = tokenize(view, context, sources, lexicon);
  readCharacters(view, original, tokens, lexicon, sources.fallback);
  rules.apply(view, tokens);
  choosePolyphoneReadings(view, tokens, sources.polyphones ? *sources.polyphones : PolyphoneModel::builtIn());
  applyToneChanges(view, tokens);
  return compose(tokens, begin - context);
}

}  // namespace Vexlora::Engine
