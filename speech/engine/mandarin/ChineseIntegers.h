// Integers and digit strings written with digits, said the Chinese way:
// 10086 → yi1 wan4 ling2 ba1 shi2 liu4, 010 → ling2 yi1 ling2. The building
// blocks of the number expressions in ChineseNumbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vexlora::Engine {

// Up to 万亿 (16 digits) is read as a quantity; longer runs are read digit by digit.
inline constexpr std::size_t kMaxCardinalDigits = 16;

// The digits text[begin, end).
struct DigitSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t size() const { return end - begin; }
};

// The value 0-9 of the ASCII or full-width digit at text[i]; -1 for anything
// else, including i past the end.
int digitAt(std::u32string_view text, std::size_t i);

// Whether text[i] is a digit; false past the end.
bool isDigitAt(std::u32string_view text, std::size_t i);

// The longest run of digits starting at text[begin]; empty when none is there.
DigitSpan digitRun(std::u32string_view text, std::size_t begin);

// The value of a run of at most kMaxCardinalDigits digits (longer ones would overflow).
std::uint64_t valueOf(std::u32string_view text, DigitSpan run);

// Whether the run is read digit by digit rather than as a quantity: eleven
// digits or more (phone numbers, ids), or a leading zero (010, 007).
bool isDigitString(std::u32string_view text, DigitSpan run);

// Each digit of the run by its name: 2016 → er4 ling2 yi1 liu4. Anything
// that is not a digit (a thousands comma) is skipped.
void appendDigits(std::vector<std::string>& out, std::u32string_view text, DigitSpan run);

// A code said digit by digit, 1 as yāo so it is not heard as 7: 110 → yao1
// yao1 ling2.
void appendCodeDigits(std::vector<std::string>& out, std::u32string_view text, DigitSpan run);

// value as a quantity: 0 → ling2, 15 → shi2 wu3, 20000 → liang3 wan4. With
// twoAsLiang a lone 2 is liang3 (两个) rather than er4.
void appendCardinal(std::vector<std::string>& out, std::uint64_t value, bool twoAsLiang = false);

}  // namespace Vexlora::Engine
