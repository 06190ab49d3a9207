#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <vector>

namespace Vexlora {

// The most characters (UTF-16 code units, a line break counting as its
// characters in the file: CR LF two, LF or CR one) the text area takes from a
// file; beyond it the window would stop responding.
inline constexpr qsizetype kMemoCapacity = 16 * 1024 * 1024;

// Conversions between the text area's plain text and the document text, and
// the program's one definition of a position in the document.
//
// The text area (QPlainTextEdit) holds each line as a block: "\n" separates
// them in toPlainText(), U+2029 in toRawText() and selectedText(). Shift+Enter
// puts U+2028 inside a block, a line break as well. The document text
// separates lines with "\r\n" (Save writes them as the file's own breaks).
//
// A document position counts UTF-16 code units as the text area does: every
// line break, whatever its characters in the file or the document text, is
// one position (𠀀 is two). The caret, the selection, reading from the caret
// and the follow-along mark all use it; in a document text handed to speech
// the LF of each CR LF pair takes no position of its own (lineFeedsOfPairs).
class MemoText {
 public:
  // Document text -> text for QPlainTextEdit::setPlainText ("\n" breaks; a
  // lone CR or LF is a break as well; U+2029 becomes a block break too, see
  // paragraphSeparators).
  static QString toEditor(const QString& document);
  // Which line breaks of the document (counted from 0, in the order of the
  // text area's blocks) are U+2029 rather than an ordinary line break.
  static QList<qsizetype> paragraphSeparators(QStringView document);

  // Text area text (toPlainText(), toRawText() or selectedText()) -> document
  // text: each "\n", U+2029 and U+2028 becomes "\r\n", except the block
  // breaks listed in `paragraphSeparators`, which stay U+2029.
  static QString toDocument(QStringView editor, const QList<qsizetype>& paragraphSeparators = {});

  // The document text from a position of the text area to the end.
  static QString documentFrom(QStringView editor, qsizetype position);

  // The indexes, in a document text, of the LF of each CR LF pair: the
  // characters that have no document position of their own. Sorted.
  static std::vector<int> lineFeedsOfPairs(QStringView document);
  // The document position, counted from the start of `document`, of its
  // character at `index`, given its lineFeedsOfPairs.
  static int position(const std::vector<int>& lineFeedsOfPairs, int index);
};

}  // namespace Vexlora
