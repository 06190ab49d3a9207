#include "ToneChanges.h"

#include "ChineseIntegers.h"
#include "WordSegmenter.h"

namespace Vexlora::Engine {

namespace {

bool isChineseNumeral(char32_t c) { return std::u32string_view(U"〇零一二三四五六七八九十百千万亿两").find(c) != std::u32string_view::npos; }

// The places a number's 一 changes its tone before, as digits read (一百 yìbǎi,
// 一万 yíwàn); 一十 and a digit after 一 keep yī.
bool isLargePlace(char32_t c) { return std::u32string_view(U"百千万亿").find(c) != std::u32string_view::npos; }

int toneOf(std::string_view syllable) { return syllable.empty() ? 0 : syllable.back() - '0'; }

// Where each character's syllable is: token and index, or none for numbers.
struct Place {
  ReadingToken* token = nullptr;
  std::size_t index = 0;
};

}  // namespace

void applyToneChanges(std::u32string_view text, std::vector<ReadingToken>& tokens) {
  if (tokens.empty()) return;
  const std::size_t first = tokens.front().begin;
  const std::size_t last = tokens.back().end;
  std::vector<Place> places(last - first);
  for (ReadingToken& token : tokens) {
    if (token.kind == ReadingToken::Kind::Number) continue;
    for (std::size_t i = 0; i < token.size() && i < token.syllables.size(); ++i) places[token.begin + i - first] = {&token, i};
  }
  auto syllableAt = [&](std::size_t i) -> std::string {
    if (i < first || i >= last) return {};
    const Place& p = places[i - first];
    return p.token ? p.token->syllables[p.index] : std::string();
  };

  for (std::size_t i = first; i < last; ++i) {
    Place& p = places[i - first];
    if (!p.token || p.token->kind != ReadingToken::Kind::Word) continue;  // the user's readings stay as written
    std::string& syllable = p.token->syllables[p.index];
    const bool one = text[i] == U'一' && syllable == "yi1";
    const bool no = text[i] == U'不' && syllable == "bu4";
    if (!one && !no) continue;
    const char32_t before = i > first ? text[i - 1] : 0;
    const char32_t after = i + 1 < last ? text[i + 1] : 0;
    if (!isHanCharacter(after)) continue;
    if (before == after && (p.token->size() == 1 || p.token->size() == 3)) {
      syllable = one ? "yi5" : "bu5";
      continue;
    }
    if (one && (before == U'第' || isChineseNumeral(before) || isDigitAt(text, i - 1) ||
                (isChineseNumeral(after) && after != U'两' && !isLargePlace(after)) || after == U'月' || after == U'号')) {
      continue;
    }
    // Counting one, two in a saying (数一数二, 独一无二) and the first class
    // inside a word (一等奖) keep yī.
    const ReadingToken& word = *p.token;
    if (one && ((word.size() == 4 && p.index == 1 && text[word.begin + 3] == U'二') || (after == U'等' && word.size() > 2))) {
      continue;
    }
    const int tone = toneOf(syllableAt(i + 1));
    if (one) {
      if (tone == 4 || tone == 5) syllable = "yi2";
      else if (tone != 0) syllable = "yi4";
    } else if (tone == 4) {
      syllable = "bu2";
    }
  }
}

}  // namespace Vexlora::Engine
