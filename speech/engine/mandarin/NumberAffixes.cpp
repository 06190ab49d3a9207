#include "NumberAffixes.h"

#include <algorithm>
#include <array>

#include "ChineseIntegers.h"
#include "LatinLetters.h"
#include "PreparedText.h"

namespace Vexlora::Engine {

namespace {

struct Affix {
  std::u32string_view written;
  std::string_view before;  // said before the number
  bool hour = false;        // a bare number becomes an hour (7pm 下午七点)
};

// Longer spellings first where one begins another.
constexpr std::array kSuffixes{
    Affix{U"a.m.", "shang4 wu3", true}, Affix{U"p.m.", "xia4 wu3", true}, Affix{U"am", "shang4 wu3", true},
    Affix{U"AM", "shang4 wu3", true},   Affix{U"pm", "xia4 wu3", true},   Affix{U"PM", "xia4 wu3", true},
    Affix{U"BC", "gong1 yuan2 qian2"},  Affix{U"B.C.", "gong1 yuan2 qian2"}, Affix{U"AD", "gong1 yuan2"},
    Affix{U"A.D.", "gong1 yuan2"},
};

char32_t charAt(std::u32string_view text, std::size_t i) { return i < text.size() ? text[i] : 0; }

void appendWords(std::vector<std::string>& out, std::string_view words) {
  for (const std::string_view w : splitAtSpaces(words)) out.emplace_back(w);
}

// The digits at text[at] said one by one (1 is yī), or as a quantity from
// three digits on: COVID-19 is 一九, AES-256 二百五十六, X-200 二百.
std::optional<NumberReading> namePart(std::u32string_view text, std::size_t at, bool digitsOnly) {
  const DigitSpan run = digitRun(text, at);
  if (run.size() == 0) return std::nullopt;
  NumberReading reading{run.end, {}};
  if (digitsOnly || run.size() <= 2 || isDigitString(text, run)) {
    appendDigits(reading.syllables, text, run);
  } else {
    appendCardinal(reading.syllables, valueOf(text, run));
  }
  return reading;
}

// The time or era written at text[at], ending where no letter or digit
// goes on; nullptr when there is none.
const Affix* suffixAt(std::u32string_view text, std::size_t at) {
  for (const Affix& affix : kSuffixes) {
    if (text.substr(at, affix.written.size()) != affix.written) continue;
    const std::size_t end = at + affix.written.size();
    if (!isLatinLetter(charAt(text, end)) && !isAsciiDigit(charAt(text, end))) return &affix;
  }
  return nullptr;
}

}  // namespace

std::size_t timeOrEraSuffixLength(std::u32string_view text, std::size_t at) {
  const Affix* affix = suffixAt(text, at);
  return affix ? affix->written.size() : 0;
}

bool addTimeOrEraSuffix(std::u32string_view text, NumberReading& reading) {
  const Affix* affix = suffixAt(text, reading.end);
  if (!affix) return false;
  std::vector<std::string> said;
  appendWords(said, affix->before);
  const bool bare = reading.syllables.size() <= 3 &&
                    std::find(reading.syllables.begin(), reading.syllables.end(), "dian3") == reading.syllables.end();
  said.insert(said.end(), reading.syllables.begin(), reading.syllables.end());
  if (affix->hour && bare) said.emplace_back("dian3");
  reading.syllables = std::move(said);
  reading.end += affix->written.size();
  return true;
}

std::optional<NumberReading> readPrefixedNumber(std::u32string_view text, std::size_t at) {
  const char32_t c = charAt(text, at);
  const bool afterDigit = at > 0 && isDigitAt(text, at - 1);
  const bool afterLetter = at > 0 && isLatinLetter(text[at - 1]);
  // +886, +86: a country code, digit by digit.
  if ((c == U'+' || c == 0xFF0B) && !afterDigit && isDigitAt(text, at + 1)) {
    const DigitSpan run = digitRun(text, at + 1);
    if (run.size() > 4) return std::nullopt;
    NumberReading reading{run.end, {"jia1"}};
    appendCodeDigits(reading.syllables, text, run);
    return reading;
  }
  // AD1200: a year of our era.
  if (text.substr(at, 2) == U"AD" && !afterLetter && isDigitAt(text, at + 2)) {
    const DigitSpan run = digitRun(text, at + 2);
    if (run.size() > 4) return std::nullopt;
    NumberReading reading{run.end, {"gong1", "yuan2"}};
    appendCardinal(reading.syllables, valueOf(text, run));
    return reading;
  }
  // AES-256, COVID-19, H.265: the dash is no minus, the dot no decimal point.
  if (afterLetter && (c == U'-' || c == 0xFF0D || c == U'.') && isDigitAt(text, at + 1)) {
    return namePart(text, at + 1, c == U'.');
  }
  return std::nullopt;
}

}  // namespace Vexlora::Engine
