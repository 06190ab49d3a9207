#include "ChineseNumbers.h"

#include <algorithm>
#include <cstdint>

#include "ChineseIntegers.h"
#include "MeasureUnits.h"
#include "NumberAffixes.h"
#include "NumberContext.h"
#include "PreparedText.h"

namespace Vexlora::Engine {

namespace {

using Syllables = std::vector<std::string>;

// Words after which a lone 2 is 两: 两个, 两小时, 两万.
constexpr std::u32string_view kMeasureWords = U"个位只本件次天种条张块台名家辆双对份把岁周倍层页篇杯瓶斤点年元千万亿米克吨亩升公";
// After these a dash joins two dates or times (2016年-2017年): it is 到, not a minus.
constexpr std::u32string_view kWordsBeforeRangeDash = U"年月日号点时分秒";
// What a zero-padded month, day or hour stands before (03月08日).
constexpr std::u32string_view kUnitsOfDates = U"月日号时点";

char32_t charAt(std::u32string_view text, std::size_t i) { return i < text.size() ? text[i] : 0; }

bool isMinus(char32_t c) { return c == U'-' || c == 0xFF0D || c == 0x2212; }
bool isDash(char32_t c) { return c == U'-' || c == 0xFF0D; }
bool isRangeMark(char32_t c) { return isDash(c) || c == U'~' || c == 0xFF5E; }
bool isDot(char32_t c) { return c == U'.' || c == 0xFF0E; }
bool isColon(char32_t c) { return c == U':' || c == 0xFF1A; }
bool isSlash(char32_t c) { return c == U'/' || c == 0xFF0F; }

// The date separators, full-width folded onto ASCII; 0 for anything else.
char32_t dateSeparator(char32_t c) {
  if (isDash(c)) return U'-';
  if (isSlash(c)) return U'/';
  if (c == 0x00B7 || c == 0x30FB) return U'\u00B7';  // 2019·2·10
  return isDot(c) ? U'.' : 0;
}

// A month, day, hour…: one or two digits within [low, high].
bool smallValueIn(std::u32string_view text, DigitSpan run, unsigned low, unsigned high) {
  if (run.size() < 1 || run.size() > 2) return false;
  const std::uint64_t value = valueOf(text, run);
  return value >= low && value <= high;
}

void appendWords(Syllables& out, std::string_view words) {
  for (const std::string_view word : splitAtSpaces(words)) out.emplace_back(word);
}

// An integer or decimal, possibly with thousands separators: 3.5, 1,000,000.
struct Quantity {
  std::u32string_view text;
  DigitSpan whole;        // the integer digits, separators included
  DigitSpan fraction;     // digits after the decimal point, empty when none
  bool grouped = false;

  bool isTwo() const { return !grouped && fraction.size() == 0 && whole.size() == 1 && digitAt(text, whole.begin) == 2; }
};

// 1,000,000: a first group of one to three digits, then ",ddd" groups. Only
// the ASCII comma: the full-width one separates list items.
Quantity parseQuantity(std::u32string_view text, std::size_t begin) {
  Quantity q{text, digitRun(text, begin), {}, false};
  if (q.whole.size() <= 3 && digitAt(text, begin) != 0) {
    while (charAt(text, q.whole.end) == U',') {
      const DigitSpan group = digitRun(text, q.whole.end + 1);
      if (group.size() != 3) break;
      q.whole.end = group.end;
      q.grouped = true;
    }
  }
  if (isDot(charAt(text, q.whole.end)) && isDigitAt(text, q.whole.end + 1)) q.fraction = digitRun(text, q.whole.end + 1);
  return q;
}

std::size_t endOf(const Quantity& q) { return q.fraction.size() ? q.fraction.end : q.whole.end; }

// The integer digits as a quantity, then 点 and the decimals digit by digit (12.30 is 十二点三零).
void appendQuantity(Syllables& out, const Quantity& q, bool twoAsLiang) {
  std::size_t digits = 0;
  for (std::size_t i = q.whole.begin; i < q.whole.end; ++i) digits += isDigitAt(q.text, i) ? 1 : 0;
  if (digits > kMaxCardinalDigits) {
    appendDigits(out, q.text, q.whole);
  } else {
    std::uint64_t value = 0;
    for (std::size_t i = q.whole.begin; i < q.whole.end; ++i) {
      if (isDigitAt(q.text, i)) value = value * 10 + std::uint64_t(digitAt(q.text, i));
    }
    appendCardinal(out, value, twoAsLiang && q.isTwo());
  }
  if (q.fraction.size()) {
    out.emplace_back("dian3");
    appendDigits(out, q.text, q.fraction);
  }
}

// What is written right after a quantity: %, ‰ or a unit of measure.
struct Suffix {
  enum Kind { None, Percent, Unit } kind = None;
  std::string reading;
  std::size_t end = 0;
};

Suffix suffixAt(std::u32string_view text, std::size_t at) {
  const char32_t c = charAt(text, at);
  if (c == U'%' || c == 0xFF05) return {Suffix::Percent, "bai3 fen1 zhi1", at + 1};
  if (c == 0x2030) return {Suffix::Percent, "qian1 fen1 zhi1", at + 1};
  if (std::optional<UnitReading> unit = compoundUnitAt(text, at)) return {Suffix::Unit, std::move(unit->reading), unit->end};
  return {Suffix::None, {}, at};
}

bool measureWordAt(std::u32string_view text, std::size_t at) {
  if (at >= text.size()) return false;
  if (kMeasureWords.find(text[at]) != std::u32string_view::npos) return true;
  const std::u32string_view rest = text.substr(at, 2);
  return rest == U"小时" || rest == U"分钟";
}

// One signed quantity with its suffix: 负 first, 百分之 before the number (百分之五十), the unit after it.
void appendSigned(Syllables& out, bool negative, const Quantity& q, const Suffix& suffix, bool twoAsLiang) {
  if (negative) out.emplace_back("fu4");
  if (suffix.kind == Suffix::Percent) appendWords(out, suffix.reading);
  appendQuantity(out, q, twoAsLiang && !negative);
  if (suffix.kind == Suffix::Unit) appendWords(out, suffix.reading);
}

std::optional<DigitSpan> runBeforeDash(std::u32string_view text, std::size_t begin) {
  if (begin < 2 || !isDash(text[begin - 1]) || !isDigitAt(text, begin - 2)) return std::nullopt;
  std::size_t start = begin - 2;
  while (start > 0 && isDigitAt(text, start - 1)) --start;
  // The minutes of 8:00-10 or the decimals of 1.5-2 are no code.
  if (start > 0 && (isColon(text[start - 1]) || isDot(text[start - 1]))) return std::nullopt;
  return DigitSpan{start, begin - 1};
}

std::optional<DigitSpan> runAfterDash(std::u32string_view text, std::size_t end) {
  if (!isDash(charAt(text, end)) || !isDigitAt(text, end + 1)) return std::nullopt;
  return digitRun(text, end + 1);
}

// Digit runs joined by dashes are codes, read digit by digit with the dashes
// left as pauses: a digit string on either side (010-12345678) or three runs
// or more (400-820-8820). Only near neighbours are looked at: linear time.
bool isDashedCode(std::u32string_view text, DigitSpan run) {
  const std::optional<DigitSpan> before = runBeforeDash(text, run.begin);
  const std::optional<DigitSpan> after = runAfterDash(text, run.end);
  if (before && (after || isDigitString(text, *before) || runBeforeDash(text, before->begin))) return true;
  return after && (isDigitString(text, *after) || runAfterDash(text, after->end));
}

// 2016-01-17, 2016/1/7, 2016.01.17, 2019·2·10: 二零一六年一月十七日; a
// two-digit year with slashes or dots between the middle ones (12/2/2).
std::optional<NumberReading> readDate(std::u32string_view text, std::size_t at) {
  const DigitSpan year = digitRun(text, at);
  const char32_t separator = dateSeparator(charAt(text, year.end));
  const bool shortYear = year.size() == 2 && (separator == U'/' || separator == U'\u00B7');
  if ((year.size() != 4 && !shortYear) || separator == 0) return std::nullopt;
  const DigitSpan month = digitRun(text, year.end + 1);
  if (!smallValueIn(text, month, 1, 12) || dateSeparator(charAt(text, month.end)) != separator) return std::nullopt;
  const DigitSpan day = digitRun(text, month.end + 1);
  if (!smallValueIn(text, day, 1, 31)) return std::nullopt;
  NumberReading reading{day.end, {}};
  appendDigits(reading.syllables, text, year);
  reading.syllables.emplace_back("nian2");
  appendCardinal(reading.syllables, valueOf(text, month));
  reading.syllables.emplace_back("yue4");
  appendCardinal(reading.syllables, valueOf(text, day));
  reading.syllables.emplace_back("ri4");
  return reading;
}

// Minutes and seconds under ten keep their 零: 8:05 is 八点零五分.
void appendMinutesOrSeconds(Syllables& out, std::uint64_t value, const char* unit) {
  if (value < 10) out.emplace_back("ling2");
  if (value > 0) appendCardinal(out, value);
  out.emplace_back(unit);
}

// H:MM or H:MM:SS: 十点三十分, 两点 for two o'clock, nothing said for :00.
std::optional<NumberReading> readTime(std::u32string_view text, std::size_t at) {
  const DigitSpan hour = digitRun(text, at);
  if (!isColon(charAt(text, hour.end)) || !smallValueIn(text, hour, 0, 24)) return std::nullopt;
  const DigitSpan minute = digitRun(text, hour.end + 1);
  if (minute.size() != 2 || !smallValueIn(text, minute, 0, 59)) return std::nullopt;
  DigitSpan second{minute.end, minute.end};
  if (isColon(charAt(text, minute.end))) {
    const DigitSpan run = digitRun(text, minute.end + 1);
    if (run.size() == 2 && smallValueIn(text, run, 0, 59)) second = run;
  }
  NumberReading reading{second.end, {}};
  appendCardinal(reading.syllables, valueOf(text, hour), true);
  reading.syllables.emplace_back("dian3");
  const std::uint64_t seconds = second.size() ? valueOf(text, second) : 0;
  if (valueOf(text, minute) > 0 || seconds > 0) appendMinutesOrSeconds(reading.syllables, valueOf(text, minute), "fen1");
  if (seconds > 0) appendMinutesOrSeconds(reading.syllables, seconds, "miao3");
  return reading;
}

// 3:2 is 三比二 and 1:1000 一比一千: a colon that cannot be a time's, or one
// after 比分, 比例, 以…
std::optional<NumberReading> readRatio(std::u32string_view text, std::size_t at) {
  const DigitSpan left = digitRun(text, at);
  if (!isColon(charAt(text, left.end))) return std::nullopt;
  const DigitSpan right = digitRun(text, left.end + 1);
  if (right.size() == 0 || left.size() > kMaxCardinalDigits || right.size() > kMaxCardinalDigits) return std::nullopt;
  const bool time = smallValueIn(text, left, 0, 24) && right.size() == 2 && smallValueIn(text, right, 0, 59);
  if (time && !isRatioByContext(text, left)) return std::nullopt;
  // 1:2:3 or 10:30:15 are not scores.
  if (isColon(charAt(text, right.end)) && isDigitAt(text, right.end + 1)) return std::nullopt;
  NumberReading reading{right.end, {}};
  appendCardinal(reading.syllables, valueOf(text, left));
  reading.syllables.emplace_back("bi3");
  appendCardinal(reading.syllables, valueOf(text, right));
  return reading;
}

// 9:00-18:00 is 九点到十八点.
std::optional<NumberReading> readTimes(std::u32string_view text, std::size_t at) {
  std::optional<NumberReading> first = readTime(text, at);
  if (!first || !isRangeMark(charAt(text, first->end)) || !isDigitAt(text, first->end + 1)) return first;
  if (std::optional<NumberReading> second = readTime(text, first->end + 1)) {
    first->syllables.emplace_back("dao4");
    first->syllables.insert(first->syllables.end(), second->syllables.begin(), second->syllables.end());
    first->end = second->end;
  }
  return first;
}

// 2016年 and 2016-2017年 name years, read digit by digit; 年 stays in the text.
std::optional<NumberReading> readYears(std::u32string_view text, DigitSpan run) {
  if (run.size() != 4) return std::nullopt;
  NumberReading reading{run.end, {}};
  appendDigits(reading.syllables, text, run);
  if (charAt(text, run.end) == U'年') return reading;
  if (!isRangeMark(charAt(text, run.end))) return std::nullopt;
  const DigitSpan second = digitRun(text, run.end + 1);
  if (second.size() != 4 || charAt(text, second.end) != U'年') return std::nullopt;
  reading.syllables.emplace_back("dao4");
  appendDigits(reading.syllables, text, second);
  reading.end = second.end;
  return reading;
}

// a/b is b分之a: 1/2 is 二分之一.
std::optional<NumberReading> readFraction(std::u32string_view text, DigitSpan numerator, bool negative) {
  if (!isSlash(charAt(text, numerator.end))) return std::nullopt;
  const DigitSpan denominator = digitRun(text, numerator.end + 1);
  if (denominator.size() == 0 || isDigitString(text, denominator) || valueOf(text, denominator) == 0) return std::nullopt;
  const char32_t after = charAt(text, denominator.end);
  if ((isSlash(after) || isDot(after)) && isDigitAt(text, denominator.end + 1)) return std::nullopt;  // 1/2/3, 1/2.5
  NumberReading reading{denominator.end, {}};
  if (negative) reading.syllables.emplace_back("fu4");
  appendCardinal(reading.syllables, valueOf(text, denominator));
  appendWords(reading.syllables, "fen1 zhi1");
  appendCardinal(reading.syllables, valueOf(text, numerator));
  return reading;
}

// What stands before the digits: a minus sign or a currency sign.
struct Lead {
  bool negative = false;
  std::string_view currency;
};

// Quantities, alone or as a range: 3.5kg, 50%, ¥20, 3-5天 (三到五), 10-20% (百分之十到二十).
NumberReading readAmounts(std::u32string_view text, std::size_t at, const Lead& lead) {
  const bool withSuffix = lead.currency.empty();
  const Quantity first = parseQuantity(text, at);
  const Suffix firstSuffix = withSuffix ? suffixAt(text, endOf(first)) : Suffix{Suffix::None, {}, endOf(first)};
  const Suffix none{Suffix::None, {}, 0};

  std::optional<Quantity> second;
  bool secondNegative = false;
  Suffix secondSuffix{};
  if (isRangeMark(charAt(text, firstSuffix.end))) {
    std::size_t begin = firstSuffix.end + 1;
    secondNegative = isMinus(charAt(text, begin));
    if (secondNegative) ++begin;
    const Quantity q = parseQuantity(text, begin);
    const char32_t after = charAt(text, endOf(q));
    const bool continues = (isColon(after) || isSlash(after) || isDash(after)) && isDigitAt(text, endOf(q) + 1);
    if (q.whole.size() > 0 && !isDigitString(text, digitRun(text, begin)) && !continues) {
      second = q;
      secondSuffix = withSuffix ? suffixAt(text, endOf(q)) : Suffix{Suffix::None, {}, endOf(q)};
    }
  }

  // A lone 2 counting something is 两 (两个, 两公里, ¥2 两元), but 第2 is 第二.
  const std::size_t end = second ? secondSuffix.end : firstSuffix.end;
  const bool ordinal = at > 0 && text[at - 1] == U'第';
  const bool counted = !ordinal && (!lead.currency.empty() || measureWordAt(text, end));
  const Suffix::Kind lastKind = second ? secondSuffix.kind : firstSuffix.kind;
  const bool firstCounts = !ordinal && (firstSuffix.kind == Suffix::Unit ||
                                        (firstSuffix.kind == Suffix::None && (lastKind == Suffix::Unit || counted)));

  NumberReading reading{end, {}};
  Syllables& out = reading.syllables;
  if (second && firstSuffix.kind == Suffix::None && secondSuffix.kind == Suffix::Percent) {
    // The % after the range covers both ends.
    appendWords(out, secondSuffix.reading);
    appendSigned(out, lead.negative, first, none, false);
    out.emplace_back("dao4");
    appendSigned(out, secondNegative, *second, none, false);
    return reading;
  }
  appendSigned(out, lead.negative, first, firstSuffix, firstCounts);
  if (second) {
    const bool secondCounts = !ordinal && (secondSuffix.kind == Suffix::Unit ||
                                           (secondSuffix.kind == Suffix::None && firstSuffix.kind != Suffix::Percent && counted));
    const bool score = isDash(charAt(text, firstSuffix.end)) && !counted && secondSuffix.kind == Suffix::None &&
                       firstSuffix.kind == Suffix::None && isScoreByContext(text, first.whole);
    out.emplace_back(score ? "bi3" : "dao4");
    appendSigned(out, secondNegative, *second, secondSuffix, secondCounts);
  }
  appendWords(out, lead.currency);
  return reading;
}

// ¥3亿, $1.5万 and 2亿$ or 100$: 万 or 亿 belong to the number, and the
// currency is said after both (三亿元, 一点五万美元, 两亿美元).
std::optional<NumberReading> readMoneyWithMultiplier(std::u32string_view text, std::size_t at, const Lead& lead) {
  const Quantity q = parseQuantity(text, at);
  std::size_t end = endOf(q);
  const char32_t multiplier = charAt(text, end);
  const bool multiplied = multiplier == U'万' || multiplier == U'亿';
  if (multiplied) ++end;
  std::string_view currency = lead.currency;
  if (currency.empty()) {
    currency = currencyReading(charAt(text, end));
    if (currency.empty()) return std::nullopt;
    ++end;
  } else if (!multiplied) {
    return std::nullopt;
  }
  if (q.whole.size() > kMaxCardinalDigits || isDigitString(text, q.whole)) return std::nullopt;
  NumberReading reading{end, {}};
  appendSigned(reading.syllables, lead.negative, q, Suffix{Suffix::None, {}, 0}, true);
  if (multiplied) reading.syllables.emplace_back(multiplier == U'万' ? "wan4" : "yi4");
  appendWords(reading.syllables, currency);
  return reading;
}

// Four parts of 0 to 255 without leading zeros, neither after a v nor before
// 版 (those are versions): an IPv4 address, which people read digit by digit
// (192.168.1.1 is 一九二点一六八点一点一).
bool isAddress(std::u32string_view text, std::size_t at, const std::vector<DigitSpan>& parts) {
  if (parts.size() != 4) return false;
  const char32_t before = at > 0 ? text[at - 1] : 0;
  if (before == U'v' || before == U'V' || charAt(text, parts.back().end) == U'版') return false;
  return std::all_of(parts.begin(), parts.end(), [text](const DigitSpan& part) {
    return part.size() <= 3 && valueOf(text, part) <= 255 && (part.size() == 1 || digitAt(text, part.begin) != 0);
  });
}

// Versions: 3.2.1 is 三点二点一, every part a number; addresses digit by digit.
std::optional<NumberReading> readVersion(std::u32string_view text, std::size_t at) {
  std::vector<DigitSpan> parts{digitRun(text, at)};
  while (isDot(charAt(text, parts.back().end)) && isDigitAt(text, parts.back().end + 1)) {
    parts.push_back(digitRun(text, parts.back().end + 1));
  }
  if (parts.size() < 3) return std::nullopt;
  const bool address = isAddress(text, at, parts);
  NumberReading reading{parts.back().end, {}};
  for (const DigitSpan& part : parts) {
    if (part.size() > 3) return std::nullopt;
    if (!reading.syllables.empty()) reading.syllables.emplace_back("dian3");
    if (address) {
      appendDigits(reading.syllables, text, part);
    } else {
      appendCardinal(reading.syllables, valueOf(text, part));
    }
  }
  return reading;
}

// Everything that can start at the digit text[at], the most specific reading first.
std::optional<NumberReading> readFromDigit(std::u32string_view text, std::size_t at, const Lead& lead) {
  const bool plain = !lead.negative && lead.currency.empty();
  if (plain) {
    if (std::optional<NumberReading> date = readDate(text, at)) return date;
    if (std::optional<NumberReading> ratio = readRatio(text, at)) return ratio;
    if (std::optional<NumberReading> time = readTimes(text, at)) return time;
    if (std::optional<NumberReading> version = readVersion(text, at)) return version;
  }

  const DigitSpan run = digitRun(text, at);
  if (std::optional<NumberReading> money = readMoneyWithMultiplier(text, at, lead)) return money;
  // 03月08日: a zero-padded month, day or hour is said as its value.
  if (plain && run.size() == 2 && digitAt(text, run.begin) == 0 && digitAt(text, run.begin + 1) != 0 &&
      kUnitsOfDates.find(charAt(text, run.end)) != std::u32string_view::npos) {
    NumberReading reading{run.end, {}};
    appendCardinal(reading.syllables, valueOf(text, run));
    return reading;
  }
  // A long run before a unit or after 第 is still a quantity (11000000000吨).
  const bool longQuantity = plain && run.size() <= kMaxCardinalDigits && digitAt(text, run.begin) != 0 &&
                            isQuantityByContext(text, run);
  const bool code = lead.currency.empty() && ((isDigitString(text, run) && !longQuantity) || isDashedCode(text, run) ||
                                              (plain && isCodeByContext(text, run)));
  if (run.size() > kMaxCardinalDigits || code) {
    if (lead.negative) return std::nullopt;  // a dash before a code, not a minus
    NumberReading reading{run.end, {}};
    // A year in a broken date (2016-13-01) keeps its yī.
    const bool year = run.size() == 4 && (digitAt(text, run.begin) == 1 || digitAt(text, run.begin) == 2) &&
                      !isDigitString(text, run) && !isCodeByContext(text, run);
    if (code && !year) {
      appendCodeDigits(reading.syllables, text, run);
    } else {
      appendDigits(reading.syllables, text, run);
    }
    appendWords(reading.syllables, lead.currency);
    return reading;
  }
  if (plain) {
    if (std::optional<NumberReading> years = readYears(text, run)) return years;
  }
  if (lead.currency.empty()) {
    if (std::optional<NumberReading> fraction = readFraction(text, run, lead.negative)) return fraction;
  }
  return readAmounts(text, at, lead);
}


std::optional<NumberReading> readOperandAt(std::u32string_view text, std::size_t at);

// What follows a number that makes it part of a formula: 3×4 三乘四, 2^10
// 二的十次方.
void readOperators(std::u32string_view text, NumberReading& reading) {
  for (;;) {
    const char32_t c = charAt(text, reading.end);
    if ((c == U'×' || c == U'✕' || c == U'*') && isDigitAt(text, reading.end + 1)) {
      std::optional<NumberReading> right = readOperandAt(text, reading.end + 1);
      if (!right) return;
      reading.syllables.emplace_back("cheng2");
      reading.syllables.insert(reading.syllables.end(), right->syllables.begin(), right->syllables.end());
      reading.end = right->end;
    } else if (c == U'^' && isDigitAt(text, reading.end + 1)) {
      const DigitSpan exponent = digitRun(text, reading.end + 1);
      if (exponent.size() > kMaxCardinalDigits) return;
      reading.syllables.emplace_back("de5");
      appendCardinal(reading.syllables, valueOf(text, exponent));
      appendWords(reading.syllables, "ci4 fang1");
      reading.end = exponent.end;
    } else {
      return;
    }
  }
}

}  // namespace

std::optional<NumberReading> readNumberAt(std::u32string_view text, std::size_t at) {
  std::optional<NumberReading> reading = readPrefixedNumber(text, at);
  if (!reading) reading = readOperandAt(text, at);
  if (reading) {
    readOperators(text, *reading);
    addTimeOrEraSuffix(text, *reading);
  }
  return reading;
}

namespace {

std::optional<NumberReading> readOperandAt(std::u32string_view text, std::size_t at) {
  if (at >= text.size()) return std::nullopt;
  if (isDigitAt(text, at)) return readFromDigit(text, at, {});
  if (!isDigitAt(text, at + 1)) return std::nullopt;
  if (const std::string_view currency = currencyReading(text[at]); !currency.empty()) {
    return readFromDigit(text, at + 1, {false, currency});
  }
  if (!isMinus(text[at]) || (at > 0 && isDigitAt(text, at - 1))) return std::nullopt;
  if (isDash(text[at]) && at > 0 && kWordsBeforeRangeDash.find(text[at - 1]) != std::u32string_view::npos) {
    std::optional<NumberReading> reading = readFromDigit(text, at + 1, {});
    if (reading) reading->syllables.insert(reading->syllables.begin(), "dao4");
    return reading;
  }
  return readFromDigit(text, at + 1, {true, {}});
}

}  // namespace

}  // namespace Vexlora::Engine
