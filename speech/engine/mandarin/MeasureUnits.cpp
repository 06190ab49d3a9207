/*
 * Finds a unit or currency sign at a position and gives its pinyin, working from fixed tables
 * without any state. compoundUnitAt reads one unit through poweredUnitAt, which looks it up with
 * measureUnitAt and puts a power's reading in front, and then goes on after each slash. The end it
 * returns is the position just past the last character it used.
 */
#include "MeasureUnits.h"

#include <array>

#include "LatinLetters.h"

namespace Vexlora::Engine {

namespace {

// Longer spellings first where one begins another.
constexpr std::array kUnits{
    MeasureUnit{U"km²", "ping2 fang1 gong1 li3"},
    MeasureUnit{U"km", "gong1 li3"},
    MeasureUnit{U"kg", "gong1 jin1"},
    MeasureUnit{U"cm²", "ping2 fang1 li2 mi3"},
    MeasureUnit{U"cm", "li2 mi3"},
    MeasureUnit{U"mm", "hao2 mi3"},
    MeasureUnit{U"nm", "na4 mi3"},
    MeasureUnit{U"mg", "hao2 ke4"},
    MeasureUnit{U"ml", "hao2 sheng1"},
    MeasureUnit{U"mL", "hao2 sheng1"},
    MeasureUnit{U"m²", "ping2 fang1 mi3"},
    MeasureUnit{U"m³", "li4 fang1 mi3"},
    MeasureUnit{U"m", "mi3"},
    MeasureUnit{U"kbps", "qian1 bi3 te4 mei3 miao3"},
    MeasureUnit{U"Mbps", "zhao4 bi3 te4 mei3 miao3"},
    MeasureUnit{U"Gbps", "ji2 bi3 te4 mei3 miao3"},
    MeasureUnit{U"KB", "qian1 zi4 jie2"},
    MeasureUnit{U"kB", "qian1 zi4 jie2"},
    MeasureUnit{U"MB", "zhao4 zi4 jie2"},
    MeasureUnit{U"GB", "ji2 zi4 jie2"},
    MeasureUnit{U"TB", "tai4 zi4 jie2"},
    MeasureUnit{U"kHz", "qian1 he4"},
    MeasureUnit{U"MHz", "zhao4 he4"},
    MeasureUnit{U"GHz", "ji2 he4"},
    MeasureUnit{U"Hz", "he4 zi1"},
    MeasureUnit{U"kWh", "qian1 wa3 shi2"},
    MeasureUnit{U"kW", "qian1 wa3"},
    MeasureUnit{U"mAh", "hao2 an1 shi2"},
    MeasureUnit{U"min", "fen1 zhong1"},
    MeasureUnit{U"ms", "hao2 miao3"},
    MeasureUnit{U"dB", "fen1 bei4"},
    MeasureUnit{U"dm", "fen1 mi3"},
    MeasureUnit{U"g", "ke4"},
    MeasureUnit{U"t", "dun1"},
    MeasureUnit{U"h", "xiao3 shi2"},
    MeasureUnit{U"s", "miao3"},
    MeasureUnit{U"W", "wa3"},
    MeasureUnit{U"V", "fu2"},
    MeasureUnit{U"L", "sheng1"},
    MeasureUnit{U"℃", "she4 shi4 du4"},
    MeasureUnit{U"°C", "she4 shi4 du4"},
    MeasureUnit{U"℉", "hua2 shi4 du4"},
    MeasureUnit{U"°F", "hua2 shi4 du4"},
    MeasureUnit{U"°", "du4"},
};

bool isAsciiLetter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }

}  // namespace

const MeasureUnit* measureUnitAt(std::u32string_view text, std::size_t at) {
  // substr throws when its start lies past the end of the text, so this check has to come first.
  if (at >= text.size()) return nullptr;
  for (const MeasureUnit& unit : kUnits) {
    if (text.substr(at, unit.spelling.size()) != unit.spelling) continue;
    const std::size_t after = at + unit.spelling.size();
    // A refused spelling does not end the search: in "min" the entry m is skipped because i
    // follows, and the later entry min matches. Spellings ending in a sign, such as ℃ or m², are
    // accepted whatever comes next.
    if (isAsciiLetter(unit.spelling.back()) && after < text.size() && (isLatinLetter(text[after]) || isAsciiDigit(text[after]))) continue;
    return &unit;
  }
  return nullptr;
}

namespace {

// ² ³ or ^2 ^3 at text[at]: the reading put before the unit and its length.
std::pair<std::string_view, std::size_t> powerAt(std::u32string_view text, std::size_t at) {
  // Past the end c is 0, which matches no power. A returned length of 0 means there is none; a
  // plain digit is not a power either, so "m2" gets no reading.
  const char32_t c = at < text.size() ? text[at] : 0;
  if (c == U'²') return {"ping2 fang1", 1};
  if (c == U'³') return {"li4 fang1", 1};
  if (c == U'^' && at + 1 < text.size() && (text[at + 1] == U'2' || text[at + 1] == U'3')) {
    return {text[at + 1] == U'2' ? "ping2 fang1" : "li4 fang1", 2};
  }
  return {{}, 0};
}

// One unit with its power: m² → ping2 fang1 mi3.
std::optional<UnitReading> poweredUnitAt(std::u32string_view text, std::size_t at) {
  const MeasureUnit* unit = measureUnitAt(text, at);
  if (!unit) {
    // A unit spelled with letters, followed by its power ("m²" is m then ²).
    for (const MeasureUnit& u : kUnits) {
      if (text.substr(at, u.spelling.size()) == u.spelling && powerAt(text, at + u.spelling.size()).second) {
        unit = &u;
        break;
      }
    }
    if (!unit) return std::nullopt;
  }
  // For "cm³" at 0 the unit ends at 2 and the power has length 1, giving "li4 fang1 li2 mi3" and
  // end 3. With "m^2" the length is 2, so the end is also 3.
  std::size_t end = at + unit->spelling.size();
  const auto [power, length] = powerAt(text, end);
  UnitReading reading{std::string(unit->reading), end + length};
  // Entries such as km² already include the power in their reading, so a further sign must not add
  // another.
  if (length && unit->spelling.back() != U'²' && unit->spelling.back() != U'³') {
    reading.reading = std::string(power) + " " + reading.reading;
  } else {
    // The end was set with the power's length included; it goes back to the unit when no power is
    // read.
    reading.end = end;
  }
  return reading;
}

bool isSlash(char32_t c) { return c == U'/' || c == 0xFF0F; }

}  // namespace

std::optional<UnitReading> compoundUnitAt(std::u32string_view text, std::size_t at) {
  std::optional<UnitReading> reading = poweredUnitAt(text, at);
  // "km/h" reads km up to 2, finds the slash there and h at 3, and gives "gong1 li3 mei3 xiao3
  // shi2" with end 4. The bound demands at least one character after the slash.
  while (reading && reading->end + 1 < text.size() && isSlash(text[reading->end])) {
    const std::optional<UnitReading> next = poweredUnitAt(text, reading->end + 1);
    // Without a unit after it the slash is left unread, and the end stays in front of it.
    if (!next) break;
    reading->reading += " mei3 " + next->reading;
    reading->end = next->end;
  }
  return reading;
}

std::string_view currencyReading(char32_t c) {
  // Each sign is listed with its full-width form where the table has one, and both give the same
  // reading.
  switch (c) {
    case 0x00A5: case 0xFFE5: return "yuan2";            // ¥ ￥
    case U'$': case 0xFF04: return "mei3 yuan2";          // $ ＄
    case 0x20AC: return "ou1 yuan2";                      // €
    case 0x00A3: case 0xFFE1: return "ying1 bang4";       // £ ￡
    case 0x20A9: case 0xFFE6: return "han2 yuan2";        // ₩ ￦
    default: return {};
  }
}

}  // namespace Vexlora::Engine
