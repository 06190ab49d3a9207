/*
 * Decodes the request's UTF-16 into code points and converts between code points and UTF-8. The
 * constructor fills codePoints_ and notes surrogate pairs in pairs_; cutLongTokens then puts in
 * spaces, notes them in cuts_ and shifts pairs_ to match. Both lists must stay sorted and refer to
 * the final text, because utf16Position finds its way back by binary search in them.
 */
#include "PreparedText.h"

#include <algorithm>
#include <stdexcept>

#include "LongTokens.h"

namespace Vexlora::Engine {

namespace {

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

PreparedText::PreparedText(std::u16string_view original) {
  // Positions are kept and returned in 32 bits, the one past the last character included.
  if (original.size() > UINT32_MAX - 1) throw std::length_error("text too long");
  // Room for the worst case, one code point per UTF-16 unit. n never passes i, so the writes
  // through out stay inside, and the unused rest is dropped after the loop.
  codePoints_.resize(original.size());
  char32_t* out = codePoints_.data();
  std::size_t n = 0;
  for (std::size_t i = 0; i < original.size(); ++n) {
    const char16_t c = original[i];
    if (isHighSurrogate(c) && i + 1 < original.size() && isLowSurrogate(original[i + 1])) {
      pairs_.push_back(static_cast<std::uint32_t>(n));
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      out[n] = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (original[i + 1] - 0xDC00);
      i += 2;
    } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
      out[n] = U' ';  // a lone surrogate has no character to speak
      ++i;
    } else {
      out[n] = speakableCharacter(c);
      ++i;
    }
  }
  codePoints_.resize(n);
  cutLongTokens();
}

void PreparedText::cutLongTokens() {
  const std::vector<std::size_t> breaks = longTokenBreaks(codePoints_);
  if (breaks.empty()) return;
  // The added spaces can push a text over the limit that the constructor checked before them.
  if (codePoints_.size() + breaks.size() > UINT32_MAX - 1) throw std::length_error("text too long");
  std::u32string cut;
  cut.reserve(codePoints_.size() + breaks.size());
  cuts_.reserve(breaks.size());
  auto pair = pairs_.begin();
  std::size_t from = 0;
  for (std::size_t i = 0; i <= breaks.size(); ++i) {
    // One round more than there are breaks: the last copies what follows the final cut and adds no
    // space.
    const std::size_t to = i < breaks.size() ? breaks[i] : codePoints_.size();
    // Pairs in [from, to) move on by the spaces put in before them.
    for (; pair != pairs_.end() && *pair < to; ++pair) *pair += static_cast<std::uint32_t>(i);
    cut.append(codePoints_, from, to - from);
    if (i < breaks.size()) {
      // Taken before the space is appended, so it is the space's own index in the new text, not
      // the break's index in the old one.
      cuts_.push_back(static_cast<std::uint32_t>(cut.size()));
      cut.push_back(U' ');
    }
    from = to;
  }
  codePoints_ = std::move(cut);
}

std::uint32_t PreparedText::utf16Position(std::size_t index) const {
  if (index > codePoints_.size()) throw std::out_of_range("bad text position");
  // lower_bound counts the entries below index, so a pair or space at index itself does not count
  // yet. With 70 letters cut at 64, the space at 64 and the letter at 65 both give 64, and size(),
  // 71, gives 70.
  const auto pairsBefore = std::lower_bound(pairs_.begin(), pairs_.end(), index) - pairs_.begin();
  const auto cutsBefore = std::lower_bound(cuts_.begin(), cuts_.end(), index) - cuts_.begin();
  return static_cast<std::uint32_t>(index + static_cast<std::size_t>(pairsBefore) - static_cast<std::size_t>(cutsBefore));
}

// Expects a code point up to U+10FFFF that is not a surrogate; the bits are split up without a
// check.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string PreparedText::utf8(std::size_t begin, std::size_t end, std::vector<std::uint32_t>* byteOffsets) const {
  if (begin > end || end > codePoints_.size()) throw std::out_of_range("bad text range");
  std::string out;
  out.reserve((end - begin) * 3);
  if (byteOffsets) {
    byteOffsets->clear();
    byteOffsets->reserve(end - begin + 1);
  }
  for (std::size_t i = begin; i < end; ++i) {
    if (byteOffsets) byteOffsets->push_back(static_cast<std::uint32_t>(out.size()));
    appendUtf8(out, codePoints_[i]);
  }
  if (byteOffsets) byteOffsets->push_back(static_cast<std::uint32_t>(out.size()));
  return out;
}

// The results are views into the caller's bytes, which must outlive them.
std::vector<std::string_view> splitAtSpaces(std::string_view words) {
  std::vector<std::string_view> out;
  while (!words.empty()) {
    // Without a space find gives npos; limited to the size, it makes the rest the last word.
    const std::size_t space = std::min(words.find(' '), words.size());
    if (space > 0) out.push_back(words.substr(0, space));
    words.remove_prefix(std::min(space + 1, words.size()));
  }
  return out;
}

std::u32string decodeUtf8(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // Number of continuation bytes, or -1 for a byte that cannot lead: 80 to BF continue a
    // character, C0 and C1 could only begin overlong forms, and F5 upwards would pass U+10FFFF.
    const int extra = lead < 0x80 ? 0 : lead < 0xC2 ? -1 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF5 ? 3 : -1;
    char32_t c = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
    bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < utf8.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
      ok = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are malformed too.
    if (ok && extra == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
    if (ok && extra == 3 && (c < 0x10000 || c > 0x10FFFF)) ok = false;
    out.push_back(ok ? c : 0xFFFD);
    // After a failure only the lead byte is skipped, so a good character behind a broken one is
    // kept: E4 B8 41 gives U+FFFD twice, then A.
    i += ok ? static_cast<std::size_t>(extra) + 1 : 1;
  }
  return out;
}

}  // namespace Vexlora::Engine
