#include "NamesBefore.h"

#include "Lexicon.h"

namespace Vexlora::Engine {

namespace {
// Longer than the longest naming phrase, family name and given name together.
constexpr std::size_t kKeptTail = 16;
}  // namespace

void NamesBefore::restart() {
  names_ = DocumentNames();
  tail_.clear();
}

// Code points of the text as it is: only names are looked for, so nothing
// needs the care a text to be read gets.
void NamesBefore::learn(std::u16string_view text) {
  if (text.empty()) return;
  std::u32string all = tail_;
  all.reserve(tail_.size() + text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    const bool pair = unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000;
    if (pair) {
      all += char32_t(0x10000 + ((unit - 0xD800) << 10) + (text[++i] - 0xDC00));
    } else {
      // A lone surrogate is no character of a name.
      all += unit >= 0xD800 && unit < 0xE000 ? U'\uFFFD' : char32_t(unit);
    }
  }
  names_.learn(all, tail_.size(), all.size(), Lexicon::builtIn());
  tail_ = all.substr(all.size() - std::min(all.size(), kKeptTail));
}

}  // namespace Vexlora::Engine
