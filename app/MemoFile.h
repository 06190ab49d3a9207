// The text area's content as the content of a text file: loads a document
// text into Memo1 and gives it back for Save, and says whether it changed
// since it was opened, saved or created.
//
// The text area makes every kind of line break a block break. The breaks a
// file wrote as U+2029 are remembered by a cursor at the end of the block
// before each, which follows the edits, so that Save writes them back as
// U+2029; every other break is written in the file's own kind.
#pragma once

#include <QList>
#include <QString>
#include <QTextCursor>
#include <vector>

class QPlainTextEdit;

namespace Vexlora {

class MemoFile {
 public:
  explicit MemoFile(QPlainTextEdit* memo) : memo_(memo) {}

  // Shows `document` (CR LF breaks) in the text area, unless it shows that
  // already; either way the text counts as unchanged afterwards.
  void load(const QString& document);
  // Empties the text area; an empty text counts as unchanged.
  void clear();

  // The text as Save writes it: CR LF breaks, U+2029 where the file had it.
  QString documentText() const;

  bool isModified() const;
  void markSaved();

 private:
  QList<qsizetype> paragraphSeparators() const;

  QPlainTextEdit* memo_;
  std::vector<QTextCursor> separators_;
};

}  // namespace Vexlora
