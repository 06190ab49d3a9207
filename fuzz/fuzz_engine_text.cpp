// Feeds arbitrary UTF-16 text (NULs, lone surrogates, any code point) to the
// engine's text preparation, script splitting and Mandarin reading, and
// checks the promises the synthesizers rely on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ChineseNumbers.h"
#include "MandarinReading.h"
#include "WordSegmenter.h"
#include "PinyinText.h"
#include "PreparedText.h"
#include "ScriptRuns.h"
#include "SpokenText.h"

using namespace Vexlora::Engine;

namespace {

// Some characters have a reading of their own, in every tone.
ReadingSources sourcesWith(CharacterReadings& readings) {
  ReadingSources sources;
  sources.fallback = &readings;
  return sources;
}

class SomeReadings : public CharacterReadings {
 public:
  std::string syllableOf(char32_t c) override {
    if (!isHanCharacter(c) || c % 3 == 0) return {};
    return std::string("de") + char('1' + c % 5);
  }
};

bool isPinyin(std::string_view s) {
  // Syllables of lowercase letters, each ending in a tone digit 1–5, separated by single spaces.
  bool letters = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= 'a' && c <= 'z') {
      letters = true;
    } else if (c >= '1' && c <= '5' && letters) {
      letters = false;
      if (i + 1 < s.size() && (s[i + 1] != ' ' || i + 2 >= s.size())) return false;
      ++i;
    } else {
      return false;
    }
  }
  return !s.empty() && !letters;
}

void checkReading(std::u32string_view text, const ScriptRun& run) {
  SomeReadings readings;
  const auto parts = readMandarin(text, run.begin, run.end, sourcesWith(readings));
  std::size_t at = run.begin;
  for (const ReadingPart& part : parts) {
    if (part.begin != at || part.end <= part.begin) std::abort();
    if (!part.pinyin.empty() && !isPinyin(part.pinyin)) std::abort();
    at = part.end;
  }
  if (at != run.end) std::abort();
  const SpokenText spoken = spokenText(text, parts);
  for (std::size_t i = 0; i < spoken.text.size(); ++i) {
    const auto [from, to] = spoken.source(i, 1 + i % 7);
    if (from < run.begin || to > run.end || from >= to) std::abort();
  }
  for (std::size_t i = run.begin; i < run.end; ++i) {
    const auto number = readNumberAt(text.substr(run.begin, run.end - run.begin), i - run.begin);
    if (number && (number->end <= i - run.begin || number->end > run.end - run.begin || number->syllables.empty())) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string original(size / 2, u'\0');
  for (std::size_t i = 0; i < original.size(); ++i) original[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);

  const PreparedText text(original);
  // Code points: no NUL, no surrogate, all valid; positions increase and map
  // back into the original. A space put in to cut a long run shares the
  // position of the character after it.
  std::uint32_t last = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text.codePoints()[i];
    if (c == 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) std::abort();
    const std::uint32_t pos = text.utf16Position(i);
    const bool afterCut = i > 0 && pos == last && text.codePoints()[i - 1] == U' ';
    if ((i > 0 && pos <= last && !afterCut) || pos >= original.size()) std::abort();
    last = pos;
  }
  if (text.utf16Position(text.size()) != original.size()) std::abort();

  std::vector<std::uint32_t> offsets;
  const std::string utf8 = text.utf8(0, text.size(), &offsets);
  if (offsets.size() != text.size() + 1 || offsets.back() != utf8.size()) std::abort();
  if (utf8.find('\0') != std::string::npos) std::abort();

  const auto runs = splitScriptRuns(text.codePoints());
  std::size_t at = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (runs[i].begin != at || runs[i].end <= runs[i].begin) std::abort();
    if (i > 0 && runs[i].kind == runs[i - 1].kind) std::abort();
    at = runs[i].end;
  }
  if (at != text.size()) std::abort();

  for (const ScriptRun& run : runs) {
    if (run.kind == ScriptKind::Chinese) checkReading(text.codePoints(), run);
  }
  SomeReadings readings;
  const std::string pinyin = pinyinText(text.codePoints(), sourcesWith(readings));
  if (pinyin.find('\0') != std::string::npos) std::abort();
  return 0;
}
