// Where a request's text is cut into the pieces the engine is sent one after
// another. One Speak frame carries a bounded text, but the text area holds
// far more: the channel hands the engine a piece, waits for its end and
// sends the next, so a text of any length is read and exported whole.
#pragma once

#include <QStringView>

namespace Vexlora {

class RequestPieces {
 public:
  // Well below what one frame carries, so a piece's frame is a few
  // megabytes and the engine's memory stays flat whatever the text's length.
  static constexpr qsizetype kDefaultLength = 1024 * 1024;

  explicit RequestPieces(qsizetype maxLength = kDefaultLength);

  qsizetype maxLength() const { return maxLength_; }

  // The end (exclusive) of the piece of text that starts at begin: the end
  // of the text when the rest fits in maxLength UTF-16 units, else the last
  // cut within maxLength found in the piece's second half, the best kind
  // first: after a sentence end or a line break (with the closing quotes
  // after it), after a space, then anywhere that does not split a surrogate
  // pair. Always past begin when begin is inside the text.
  qsizetype pieceEnd(QStringView text, qsizetype begin) const;

 private:
  qsizetype maxLength_;
};

}  // namespace Vexlora
