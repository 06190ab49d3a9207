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

  // What reading aloud sends first: the engine's work before the first
  // sound (taking the frame in, preparing and reading its text) then stays
  // that of a short text, however long the whole; the rest follows in
  // pieces of the usual length long before the first piece is heard out.
  static constexpr qsizetype kFirstAloudLength = 500;

  // firstLength: the longest first piece of a text (0: maxLength).
  explicit RequestPieces(qsizetype maxLength = kDefaultLength, qsizetype firstLength = 0);

  qsizetype maxLength() const { return maxLength_; }

  // The end (exclusive) of the piece of text that starts at begin: the end
  // of the text when the rest fits in maxLength UTF-16 units, else the last
  // cut within maxLength found in the piece's second half, the best kind
  // first: after a sentence end or a line break (with the closing quotes
  // after it), after a space, then anywhere that does not split a surrogate
  // pair. Always past begin when begin is inside the text. The piece at 0
  // is cut the same way within the first piece's length.
  qsizetype pieceEnd(QStringView text, qsizetype begin) const;

 private:
  qsizetype maxLength_;
  qsizetype firstLength_;
};

}  // namespace Vexlora
