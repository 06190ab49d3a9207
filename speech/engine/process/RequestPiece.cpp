/*
 * Cuts a request's code points into pieces and re-encodes each as UTF-16 for its synthesizer.
 * While encoding, it records the code point behind each UTF-16 unit, which later turns positions
 * reported in the piece back into request positions.
 */
#include "RequestPiece.h"

#include <algorithm>
#include <cstddef>

#include "PreparedText.h"
#include "TextPieces.h"

namespace Vexlora::Engine {

RequestPiece::RequestPiece(const PreparedText& request, std::size_t begin, std::size_t end)
    : request_(request), begin_(begin), end_(end) {
  const std::u32string& all = request.codePoints();
  text_.reserve(end - begin);
  // One entry per UTF-16 unit and one for the end: "a", a surrogate pair and "b" give 0, 1, 2, 2,
  // 3.
  codePointAt_.reserve(end - begin + 1);
  for (std::size_t i = begin; i < end; ++i) {
    const char32_t c = all[i];
    const auto index = static_cast<std::uint32_t>(i - begin);
    if (c >= 0x10000) {
      text_.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      text_.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      codePointAt_.push_back(index);
      codePointAt_.push_back(index + 1);  // inside the pair: the character after it
    } else {
      text_.push_back(static_cast<char16_t>(c));
      codePointAt_.push_back(index);
    }
  }
  codePointAt_.push_back(static_cast<std::uint32_t>(end - begin));
}

std::uint32_t RequestPiece::requestPosition(std::uint32_t piecePosition) const {
  // The end entry means the vector is never empty; positions past it clamp to it.
  const std::size_t at = std::min<std::size_t>(piecePosition, codePointAt_.size() - 1);
  return request_.utf16Position(begin_ + codePointAt_[at]);
}

std::size_t requestPieceEnd(const PreparedText& request, std::size_t begin) {
  const std::u32string& text = request.codePoints();
  std::size_t end = begin;
  std::size_t spoken = 0;
  // Steps adding 150 and then 60 non-blank characters stop at 210, past half of 400; blanks count
  // only towards the span.
  do {
    const std::size_t next = pieceEnd(text, end, request.size(), kMaxRequestPieceLength);
    spoken += static_cast<std::size_t>(std::count_if(text.begin() + static_cast<std::ptrdiff_t>(end),
                                                     text.begin() + static_cast<std::ptrdiff_t>(next),
                                                     [](char32_t c) { return !isBlank(c); }));
    end = next;
  } while (end < request.size() && spoken < kMaxRequestPieceLength / 2 && end - begin < kMaxRequestPieceSpan);
  return end;
}

}  // namespace Vexlora::Engine
