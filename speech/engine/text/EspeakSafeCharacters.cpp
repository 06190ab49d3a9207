/*
 * Rewrites a text for the voices the scan covered and merely encodes it for the others.
 * espeakSafeInput asks isEspeakScannedVoice once, then sends the code points one by one through
 * the table search of espeakSafeCharacter and puts a space where Hangul meets something else. The
 * origin map is begun at the first added space, so a text that needs none costs no map.
 */
#include "EspeakSafeCharacters.h"

#include <algorithm>

#include "PreparedText.h"

namespace Vexlora::Engine {

bool isEspeakScannedVoice(std::string_view identifier) {
  const std::size_t slash = identifier.rfind('/');
  if (slash != std::string_view::npos) identifier.remove_prefix(slash + 1);
  return identifier == "cmn-Latn-pinyin" || identifier == "en" || identifier == "yue";
}

char32_t espeakSafeCharacter(char32_t c) {
  // Everything below the first entry (ASCII, Latin, most of Greek) is safe:
  // one comparison for nearly every character of a Latin text.
  const auto table = espeakUnsafeCharacters();
  if (table.empty() || c < table.front().character) return c;
  const auto found = std::lower_bound(table.begin(), table.end(), c,
                                      [](const UnsafeCharacter& entry, char32_t key) { return entry.character < key; });
  return found != table.end() && found->character == c ? found->replacement : c;
}

namespace {

bool isHangul(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xA960 && c <= 0xA97F) ||
         (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xFFA0 && c <= 0xFFDC);
}

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r'; }

// Whether a space goes between two neighbours.
bool keepApart(char32_t before, char32_t after) {
  if (isSpace(before) || isSpace(after)) return false;
  return isHangul(before) != isHangul(after);
}

}  // namespace

EspeakInput espeakSafeInput(std::u32string_view text, std::string_view voice) {
  EspeakInput input;
  input.utf8.reserve(text.size() * 3);
  if (!isEspeakScannedVoice(voice)) {
    for (const char32_t c : text) appendUtf8(input.utf8, c);
    return input;
  }
  // As if a space came first: Hangul at the start of the text gets none before it.
  char32_t before = U' ';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = espeakSafeCharacter(text[i]);
    if (keepApart(before, c)) {
      // The i characters already written stand for themselves. For 가a this happens at i = 1 and
      // origin ends as 0, 1, 1: the syllable, the added space, the letter.
      if (input.origin.empty()) {
        input.origin.resize(i);
        for (std::size_t k = 0; k < i; ++k) input.origin[k] = k;
      }
      appendUtf8(input.utf8, U' ');
      input.origin.push_back(i);
    }
    appendUtf8(input.utf8, c);
    if (!input.origin.empty()) input.origin.push_back(i);
    // The replacement counts, not the original: a character turned into a space already keeps its
    // neighbours apart.
    before = c;
  }
  return input;
}

}  // namespace Vexlora::Engine
