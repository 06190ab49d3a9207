// Units of measure and currency signs written next to numbers in Chinese
// text, with the Chinese reading of each ("5km" is read 五公里, "¥20" 二十元).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Vexlora::Engine {

struct MeasureUnit {
  std::u32string_view spelling;  // as written: U"km", U"℃", U"m²"
  std::string_view reading;      // pinyin syllables with tone digits: "gong1 li3"
};

// The longest unit written at text[at] after a number ("km" before "k", "m²"
// before "m"), or nullptr. A unit spelled with letters only counts when no
// further letter or digit follows it ("5kg" yes, "5kgs" no).
const MeasureUnit* measureUnitAt(std::u32string_view text, std::size_t at);

// A unit with what may follow it: a power (m², cm³, m^2) and further units
// after slashes (km/h 公里每小时, g/cm³ 克每立方厘米).
struct UnitReading {
  std::string reading;
  std::size_t end = 0;
};
std::optional<UnitReading> compoundUnitAt(std::u32string_view text, std::size_t at);

// Currency signs written before the number: U'¥' → "yuan2". Empty when c is
// no such sign.
std::string_view currencyReading(char32_t c);

}  // namespace Vexlora::Engine
