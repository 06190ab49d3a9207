// Builds a book's plain text as the importers walk its parts: inline text
// comes in pieces, blanks are collapsed as a browser would, paragraphs are
// closed by block boundaries, and the places a table of contents may point
// at (a part, an element's id) are remembered as positions in the text.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <utility>

#include "ImportedBook.h"

namespace Vexlora {

class BookText {
 public:
  // Inline text; runs of blanks become one space (none at a paragraph's
  // start or end, none where a line break of the source sits between two
  // Chinese characters: that break only wrapped the source's lines).
  void append(QStringView text);
  // Takes back a hyphen that ended the text so far (a word split at a line's end).
  void dropTrailingHyphen();
  // A tab or a table cell's edge inside a paragraph: one space at most.
  void separate();
  // Closes the paragraph being built (nothing when it holds no text).
  void endParagraph();

  // Where the next text will go: the start of the open paragraph, or of the
  // next one.
  qsizetype position() const;
  // Remembers position() under `name` (the first call for a name wins).
  void mark(const QString& name);
  // The position remembered under `name`, or -1.
  qsizetype marked(const QString& name) const { return marks_.value(name, -1); }

  // A chapter beginning at `position` (the same title at the same place is kept once).
  void addChapter(const QString& title, qsizetype position, int level);
  void addChapter(const QString& title, int level) { addChapter(title, position(), level); }
  const BookChapters& chapters() const { return chapters_; }
  // The chapters so far, leaving none (to replace found headings with a table of contents).
  BookChapters takeChapters() {
    known_.clear();
    return std::exchange(chapters_, {});
  }
  const QString& text() const { return text_; }
  qsizetype size() const { return text_.size() + paragraph_.size(); }

  // The finished book: paragraphs, chapters in reading order. Throws
  // std::runtime_error when the book holds no text at all.
  ImportedBook finish(const QString& title);

  // Whether a character is written without blanks between words (Han,
  // kana, full-width punctuation), so that a wrapped source line joins
  // without a space.
  static bool isCloseSet(QChar c);

 private:
  void checkSize() const;

  QString text_;
  QString paragraph_;
  bool pendingBlank_ = false;
  bool pendingBreak_ = false;  // the pending blank held a line break
  QHash<QString, qsizetype> marks_;
  BookChapters chapters_;
  // The chapters kept so far, to tell a repeated entry at once: a table of
  // contents may list tens of thousands.
  QSet<BookChapter> known_;
};

}  // namespace Vexlora
