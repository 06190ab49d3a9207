#pragma once

#include <QString>
#include <QStringView>

namespace Vexlora {

// The most characters (UTF-16 code units, a line break counting as two) the
// text area takes from a file; beyond it the window would stop responding.
inline constexpr qsizetype kMemoCapacity = 16 * 1024 * 1024;

// Conversions between the text area's plain text and the document text.
//
// The text area (QPlainTextEdit) separates lines with one character: "\n" in
// toPlainText(), U+2029 in toRawText() and QTextCursor::selectedText(); its
// positions count that separator as one. The document separates lines with
// "\r\n" and its positions count a line break as two. Both count UTF-16 code
// units, so a character outside the BMP (𠀀) counts as two in both.
class MemoText {
 public:
  // Document text -> text for QPlainTextEdit::setPlainText ("\n" breaks; a
  // lone CR or LF is a break as well).
  static QString toEditor(const QString& document);
  // Text area text (toPlainText(), toRawText() or selectedText()) -> document
  // text: each "\n" or U+2029 becomes "\r\n".
  static QString toDocument(QStringView editor);

  // A text area position (clamped to the text) -> the document position.
  static qsizetype documentPosition(QStringView editor, qsizetype editorPosition);
  // A document position -> the text area position; a position between the CR
  // and the LF of a break maps to the break.
  static qsizetype editorPosition(QStringView document, qsizetype documentPosition);

  // The document text from the text area's caret to the end.
  static QString documentFrom(QStringView editor, qsizetype editorPosition);
};

}  // namespace Vexlora
