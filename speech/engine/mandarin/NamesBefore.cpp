#include "NamesBefore.h"

#include "Lexicon.h"
#include "PreparedText.h"

namespace Vexlora::Engine {

namespace {
// Longer than the longest naming phrase, family name and given name together.
constexpr std::size_t kKeptTail = 16;
}  // namespace

void NamesBefore::restart() {
  names_ = DocumentNames();
  tail_.clear();
}

void NamesBefore::learn(std::u16string_view text) {
  if (text.empty()) return;
  std::u32string all = tail_;
  all += PreparedText(text).codePoints();
  names_.learn(all, tail_.size(), all.size(), Lexicon::builtIn());
  tail_ = all.substr(all.size() - std::min(all.size(), kKeptTail));
}

}  // namespace Vexlora::Engine
