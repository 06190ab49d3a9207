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
    MeasureUnit{U"mg", "hao2 ke4"},
    MeasureUnit{U"ml", "hao2 sheng1"},
    MeasureUnit{U"mL", "hao2 sheng1"},
    MeasureUnit{U"m²", "ping2 fang1 mi3"},
    MeasureUnit{U"m³", "li4 fang1 mi3"},
    MeasureUnit{U"m", "mi3"},
    MeasureUnit{U"g", "ke4"},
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
  if (at >= text.size()) return nullptr;
  for (const MeasureUnit& unit : kUnits) {
    if (text.substr(at, unit.spelling.size()) != unit.spelling) continue;
    const std::size_t after = at + unit.spelling.size();
    if (isAsciiLetter(unit.spelling.back()) && after < text.size() && (isLatinLetter(text[after]) || isAsciiDigit(text[after]))) continue;
    return &unit;
  }
  return nullptr;
}

std::string_view currencyReading(char32_t c) {
  switch (c) {
    case 0x00A5: case 0xFFE5: return "yuan2";            // ¥ ￥
    case U'$': case 0xFF04: return "mei3 yuan2";          // $ ＄
    case 0x20AC: return "ou1 yuan2";                      // €
    case 0x00A3: case 0xFFE1: return "ying1 bang4";       // £ ￡
    default: return {};
  }
}

}  // namespace Vexlora::Engine
