// Puts a large text into the text area a piece per turn of the event loop.
// setPlainText of a long book (millions of characters) holds the window for
// most of a second; in small pieces, as many per turn as fit in a couple of
// frames, the window keeps answering (a click, a key, a repaint) while the
// rest of the book streams in behind the first page, which shows at once.
//
// Meanwhile the text area is read-only and counts as unchanged; afterwards
// it is as setPlainText leaves it: editable, unchanged, nothing to undo, the
// caret at the start.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class QPlainTextEdit;

namespace Vexlora {

class MemoPieces : public QObject {
  Q_OBJECT
 public:
  // Inserted in one go: a few milliseconds on a slow machine.
  static constexpr qsizetype kPieceCharacters = 32 * 1024;
  // How long one turn of the event loop may spend inserting pieces: well
  // inside the 50 ms within which a window feels like answering at once.
  static constexpr int kTurnBudgetMs = 20;

  MemoPieces(QPlainTextEdit& memo, QObject* parent);

  // Replaces the text area's text with `editorText` (the text area's own
  // "\n" breaks) and calls `done` once all of it is in; a load still under
  // way is abandoned first (its `done` is never called).
  void start(QString editorText, std::function<void()> done);
  // Abandons a load under way; the text area keeps the pieces put in so far
  // and becomes editable again.
  void cancel();
  bool busy() const { return timer_.isActive(); }

 private:
  void putNextPiece();
  void finish();

  QPlainTextEdit& memo_;
  QTimer timer_;
  QString text_;
  qsizetype done_ = 0;  // characters of text_ already in the text area
  bool wasReadOnly_ = false;
  std::function<void()> whenDone_;
};

}  // namespace Vexlora
