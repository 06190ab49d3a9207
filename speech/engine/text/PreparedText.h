// The request's text made safe for the synthesizers: code points instead of
// UTF-16, NULs, other control characters and lone surrogates replaced by
// spaces, runs too long to be read as one word cut by spaces (LongTokens.h),
// and a map from each code point back to its UTF-16 position in the text as
// the program sent it. Built in one pass over the text without per-character
// bookkeeping: a long text reaches the synthesizer quickly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vexlora::Engine {

class PreparedText {
 public:
  explicit PreparedText(std::u16string_view original);

  const std::u32string& codePoints() const { return codePoints_; }
  std::size_t size() const { return codePoints_.size(); }

  // UTF-16 position in the original text of code point `index`; size() gives
  // the original text's length, a space put in to cut a long run the
  // position of the character after it. Throws std::out_of_range past size().
  std::uint32_t utf16Position(std::size_t index) const;

  // Code points [begin, end) as UTF-8. When byteOffsets is given it receives
  // the byte offset of every code point in the result, plus one for the end.
  std::string utf8(std::size_t begin, std::size_t end, std::vector<std::uint32_t>* byteOffsets = nullptr) const;

  // The family and full names the text's document established before it, as
  // the request carried them (DocumentNames::write); empty when none.
  std::string documentNames;

 private:
  std::u32string codePoints_;
  // Code point indexes of the characters written as surrogate pairs, in
  // order: each moves the UTF-16 positions after it on by one. Usually none.
  std::vector<std::uint32_t> pairs_;
  // Code point indexes of the spaces put in to cut long runs, in order: each
  // moves the UTF-16 positions after it back by one. Usually none.
  std::vector<std::uint32_t> cuts_;

  void cutLongTokens();
};

// Characters a synthesizer must not see: NUL ends espeak's text early, the
// other C0 controls and DEL mean nothing in speech; they become spaces, so
// nothing after them is lost. Tabs and line breaks stay.
inline char32_t speakableCharacter(char32_t c) {
  if (c == U'\t' || c == U'\n' || c == U'\r') return c;
  if (c < 0x20 || c == 0x7F) return U' ';
  return c;
}

// The words of a text separated by spaces ("chong2 qing4"), empty ones left out.
std::vector<std::string_view> splitAtSpaces(std::string_view words);

// Appends one code point to a UTF-8 string.
void appendUtf8(std::string& out, char32_t c);

// UTF-8 → code points; each byte of a malformed sequence becomes U+FFFD.
std::u32string decodeUtf8(std::string_view utf8);

}  // namespace Vexlora::Engine
