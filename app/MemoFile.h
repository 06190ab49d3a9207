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
#include <QMetaObject>
#include <QString>
#include <QTextCursor>
#include <functional>
#include <vector>

class QPlainTextEdit;

namespace Vexlora {

class MemoPieces;

class MemoFile {
 public:
  explicit MemoFile(QPlainTextEdit* memo);
  ~MemoFile();
  MemoFile(const MemoFile&) = delete;
  MemoFile& operator=(const MemoFile&) = delete;

  // Shows `document` (CR LF breaks) in the text area, unless it shows that
  // already; either way the text counts as unchanged afterwards.
  void load(const QString& document);
  // Shows a long text (the text area's own "\n" breaks, no U+2029 to keep)
  // a piece per event-loop turn (MemoPieces) and calls `done` once all of it
  // is in; the text counts as unchanged throughout. load() or clear()
  // meanwhile abandon it.
  void loadInPieces(QString editorText, std::function<void()> done);
  // Empties the text area; an empty text counts as unchanged.
  void clear();

  // The text as Save writes it: CR LF breaks, U+2029 where the file had it.
  QString documentText() const;

  // The document text from a position of the text area to the end, as
  // reading aloud hands it to the voice (MemoText::documentFrom). Asked again
  // for the same position while the text area is unchanged, it is the same
  // string, shared rather than copied: readings queued by pressing 朗读 again
  // and again hold one copy of a large text between them, not one each.
  QString textFrom(qsizetype position);
  // The text area's text before a position, which reading from there learns
  // the document's names from (a family name introduced earlier); shared
  // the same way.
  QString textBefore(qsizetype position);

  bool isModified() const;
  void markSaved();

 private:
  QList<qsizetype> paragraphSeparators() const;

  QPlainTextEdit* memo_;
  MemoPieces* pieces_;  // owned by the text area
  std::vector<QTextCursor> separators_;
  // A text taken from the text area at a position, kept until the position
  // asked for differs or the text changes.
  struct SharedSlice {
    QString text;
    qsizetype position = -1;
    template <typename Build>
    const QString& at(qsizetype wanted, Build build) {
      if (wanted != position) {
        text = QString();  // released before the next one is built
        text = build();
        position = wanted;
      }
      return text;
    }
    void drop() { *this = SharedSlice(); }
  };
  SharedSlice textFrom_;    // the last textFrom()
  SharedSlice textBefore_;  // the last textBefore()
  QMetaObject::Connection changes_;
};

}  // namespace Vexlora
