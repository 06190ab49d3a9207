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

std::string espeakSafeUtf8(std::u32string_view text, std::string_view voice) {
  const bool scanned = isEspeakScannedVoice(voice);
  std::string out;
  out.reserve(text.size() * 3);
  for (const char32_t c : text) appendUtf8(out, scanned ? espeakSafeCharacter(c) : c);
  return out;
}

}  // namespace Vexlora::Engine
