#include "ChineseIntegers.h"

#include <utility>

namespace Vexlora::Engine {

namespace {

using Syllables = std::vector<std::string>;

constexpr const char* kDigitNames[] = {"ling2", "yi1", "er4", "san1", "si4", "wu3", "liu4", "qi1", "ba1", "jiu3"};
// Phone numbers and ids: nobody reads 13812345678 as a quantity.
constexpr std::size_t kMinDigitStringLength = 11;

// One group of four digits (千百十个). `first` when nothing was said before it:
// 15 is 十五, not 一十五, but 115 is 一百一十五. 2 in the 千 place is 两. 一
// before 千 and 百 changes its tone as it does before any such syllable:
// yìqiān, yìbǎi (一十 in 一百一十 keeps yī, as people say it).
void appendGroup(Syllables& out, unsigned group, bool first) {
  constexpr const char* kPlaces[] = {"qian1", "bai3", "shi2", nullptr};
  bool started = false;
  bool zeros = false;
  unsigned divisor = 1000;
  for (int place = 0; place < 4; ++place, divisor /= 10) {
    const unsigned d = group / divisor % 10;
    if (d == 0) {
      zeros = started;
      continue;
    }
    if (zeros) out.emplace_back("ling2");  // one 零 for any run of zeros between digits
    zeros = false;
    if (place < 2 && d == 1) {
      out.emplace_back("yi4");
    } else if (!(first && !started && place == 2 && d == 1)) {
      out.emplace_back(place == 0 && d == 2 ? "liang3" : kDigitNames[d]);
    }
    if (kPlaces[place]) out.emplace_back(kPlaces[place]);
    started = true;
  }
}

// 万 and 亿 split the number into groups of four. A group that is exactly 2
// before them is 两 (两万, 两亿), one that is exactly 1 is yí (一万, 一亿: 一
// before a fourth tone); zeros at the top of the lower digits give one 零
// (一万零八十六), zeros at the bottom of the upper ones none (十万一千).
void appendLarge(Syllables& out, std::uint64_t value, bool first) {
  constexpr std::pair<std::uint64_t, const char*> kUnits[] = {{100000000, "yi4"}, {10000, "wan4"}};
  for (const auto& [size, name] : kUnits) {
    if (value < size) continue;
    const std::uint64_t high = value / size;
    const std::uint64_t low = value % size;
    if (high == 2) {
      out.emplace_back("liang3");
    } else if (high == 1) {
      out.emplace_back("yi2");
    } else {
      appendLarge(out, high, first);
    }
    out.emplace_back(name);
    if (low == 0) return;
    if (low < size / 10) out.emplace_back("ling2");
    appendLarge(out, low, false);
    return;
  }
  appendGroup(out, unsigned(value), first);
}

}  // namespace

int digitAt(std::u32string_view text, std::size_t i) {
  if (i >= text.size()) return -1;
  const char32_t c = text[i];
  if (c >= U'0' && c <= U'9') return int(c - U'0');
  if (c >= 0xFF10 && c <= 0xFF19) return int(c - 0xFF10);  // ０-９
  return -1;
}

bool isDigitAt(std::u32string_view text, std::size_t i) { return digitAt(text, i) >= 0; }

DigitSpan digitRun(std::u32string_view text, std::size_t begin) {
  std::size_t end = begin;
  while (isDigitAt(text, end)) ++end;
  return {begin, end};
}

std::uint64_t valueOf(std::u32string_view text, DigitSpan run) {
  std::uint64_t value = 0;
  for (std::size_t i = run.begin; i < run.end; ++i) value = value * 10 + std::uint64_t(digitAt(text, i));
  return value;
}

// A leading zero means a code, not a quantity.
bool isDigitString(std::u32string_view text, DigitSpan run) {
  return run.size() >= kMinDigitStringLength || (run.size() >= 2 && digitAt(text, run.begin) == 0);
}

void appendDigits(Syllables& out, std::u32string_view text, DigitSpan run) {
  for (std::size_t i = run.begin; i < run.end; ++i) {
    const int d = digitAt(text, i);
    if (d >= 0) out.emplace_back(kDigitNames[d]);
  }
}

void appendCodeDigits(Syllables& out, std::u32string_view text, DigitSpan run) {
  for (std::size_t i = run.begin; i < run.end; ++i) {
    const int d = digitAt(text, i);
    if (d >= 0) out.emplace_back(d == 1 ? "yao1" : kDigitNames[d]);
  }
}

void appendCardinal(Syllables& out, std::uint64_t value, bool twoAsLiang) {
  if (value == 0) {
    out.emplace_back("ling2");
  } else if (value == 2 && twoAsLiang) {
    out.emplace_back("liang3");
  } else {
    appendLarge(out, value, true);
  }
}

}  // namespace Vexlora::Engine
