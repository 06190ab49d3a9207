// One piece of a request's text, rendered on its own: the request's prepared
// text is cut at sentence ends (TextPieces.h) and every piece is handed to a
// synthesizer as a text of its own, in this process or in a helper process.
// Both ways render the very same piece text, so the audio does not depend on
// how many processes share the work. Word positions reported in the piece's
// text map back to the request's text here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vexlora::Engine {

class PreparedText;

class RequestPiece {
 public:
  // Code points [begin, end) of the request's text.
  RequestPiece(const PreparedText& request, std::size_t begin, std::size_t end);

  std::size_t begin() const { return begin_; }
  std::size_t end() const { return end_; }
  // The piece as a text of its own (UTF-16), what its synthesizer is given.
  const std::u16string& text() const { return text_; }
  // A UTF-16 position in text() as the matching position in the request's
  // text (positions past the end give the piece's end).
  std::uint32_t requestPosition(std::uint32_t piecePosition) const;

 private:
  const PreparedText& request_;
  std::size_t begin_;
  std::size_t end_;
  std::u16string text_;
  // Code points in the piece before each UTF-16 position of text(), and one
  // for its end.
  std::vector<std::uint32_t> codePointAt_;
};

// At most this many code points per piece: about 100 s of Chinese speech,
// 4.4 MB of audio at 22,050 Hz. Pieces much longer than the audio a helper
// may keep waiting (ParallelRenderer.cpp) would make the helpers take turns
// instead of working at once.
inline constexpr std::size_t kMaxRequestPieceLength = 400;

// A stretch of mostly blank text joins the pieces after it up to this many
// code points: each piece is a process of its own, which is worth a second of
// speech but not a moment of silence.
inline constexpr std::size_t kMaxRequestPieceSpan = 4000;

// Where the piece that starts at `begin` ends in the request's text: at a
// sentence end where there is one (TextPieces.h), once it holds at least
// half of kMaxRequestPieceLength characters that are not blank or it spans
// kMaxRequestPieceSpan.
std::size_t requestPieceEnd(const PreparedText& request, std::size_t begin);

}  // namespace Vexlora::Engine
