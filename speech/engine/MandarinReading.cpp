#include "MandarinReading.h"

#include "ChineseIntegers.h"
#include "ChineseNumbers.h"
#include "PhraseDictionary.h"
#include "PreparedText.h"

namespace Vexlora::Engine {

namespace {

bool isChineseNumeral(char32_t c) { return std::u32string_view(U"〇零一二三四五六七八九十百千万亿两").find(c) != std::u32string_view::npos; }

int toneOf(std::string_view syllable) {
  return syllable.empty() ? 0 : syllable.back() - '0';
}

// Reads text (one stretch) and remembers what it decided, so the tone rules
// can look at the next syllable.
class Reader {
 public:
  Reader(std::u32string_view text, std::size_t offset, const PhraseDictionary& phrases, CharacterReadings& characters)
      : text_(text), offset_(offset), phrases_(phrases), characters_(characters) {}

  std::vector<ReadingPart> read() {
    for (std::size_t i = 0; i < text_.size();) i = readAt(i);
    return std::move(parts_);
  }

 private:
  std::size_t readAt(std::size_t i) {
    if (auto number = readNumberAt(text_, i)) {
      std::string pinyin;
      for (const std::string& s : number->syllables) pinyin += (pinyin.empty() ? "" : " ") + s;
      add(i, number->end, std::move(pinyin));
      return number->end;
    }
    if (auto phrase = phrases_.longestAt(text_, i)) {
      // The dictionary holds one syllable per character.
      std::size_t at = i;
      for (const std::string_view syllable : splitAtSpaces(phrase->syllables)) {
        add(at, at + 1, std::string(syllable));
        ++at;
      }
      return i + phrase->length;
    }
    const char32_t c = text_[i];
    if (c == U'一' || c == U'不') {
      if (std::string changed = toneChanged(i); !changed.empty()) {
        add(i, i + 1, std::move(changed));
        return i + 1;
      }
    }
    add(i, i + 1, {});
    return i + 1;
  }

  // 一 and 不 change their tone by the syllable after them: yí/bú before a
  // fourth tone, yì before the others; yī stays in numbers, ordinals, dates
  // and at the end of a phrase; between a repeated verb both are neutral
  // (看一看, 是不是). Empty when the character keeps espeak-ng's reading.
  std::string toneChanged(std::size_t i) {
    const bool one = text_[i] == U'一';
    const char32_t before = i > 0 ? text_[i - 1] : 0;
    const char32_t after = i + 1 < text_.size() ? text_[i + 1] : 0;
    if (!isHanCharacter(after)) return {};
    if (before == after) return one ? "yi5" : "bu5";
    if (one && (before == U'第' || isChineseNumeral(before) || (i > 0 && isDigitAt(text_, i - 1)) || isChineseNumeral(after) ||
                after == U'月' || after == U'号')) {
      return "";
    }
    const int tone = toneOf(nextSyllable(i + 1));
    if (one) return tone == 4 || tone == 5 ? "yi2" : tone == 0 ? "" : "yi4";
    return tone == 4 ? "bu2" : "";
  }

  // The first syllable read at text[i]: a phrase's own, or the synthesizer's.
  std::string nextSyllable(std::size_t i) {
    if (auto phrase = phrases_.longestAt(text_, i)) {
      return std::string(phrase->syllables.substr(0, phrase->syllables.find(' ')));
    }
    return characters_.syllableOf(text_[i]);
  }

  void add(std::size_t begin, std::size_t end, std::string pinyin) {
    if (pinyin.empty() && !parts_.empty() && parts_.back().pinyin.empty()) {
      parts_.back().end = offset_ + end;
      return;
    }
    parts_.push_back({offset_ + begin, offset_ + end, std::move(pinyin)});
  }

  std::u32string_view text_;
  std::size_t offset_;
  const PhraseDictionary& phrases_;
  CharacterReadings& characters_;
  std::vector<ReadingPart> parts_;
};

}  // namespace

bool isHanCharacter(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x20000 && c <= 0x3134F) ||
         (c >= 0xF900 && c <= 0xFAFF) || c == 0x3007;
}

std::vector<ReadingPart> readMandarin(std::u32string_view text, std::size_t begin, std::size_t end,
                                      const PhraseDictionary& phrases, CharacterReadings& characters) {
  if (end > text.size()) end = text.size();
  if (begin >= end) return {};
  return Reader(text.substr(begin, end - begin), begin, phrases, characters).read();
}

}  // namespace Vexlora::Engine
