#include "MemoPieces.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <utility>

namespace Vexlora {

MemoPieces::MemoPieces(QPlainTextEdit& memo, QObject* parent) : QObject(parent), memo_(memo) {
  // Zero: the next piece goes in as soon as the events waiting have been
  // handled, so the load takes hardly longer than in one go.
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, &MemoPieces::putNextPiece);
}

void MemoPieces::start(QString editorText, std::function<void()> done) {
  cancel();
  text_ = std::move(editorText);
  done_ = 0;
  whenDone_ = std::move(done);
  QTextDocument* document = memo_.document();
  // As setPlainText does: the load itself is nothing to undo.
  document->setUndoRedoEnabled(false);
  wasReadOnly_ = memo_.isReadOnly();
  memo_.setReadOnly(true);
  memo_.setPlainText(QString());
  putNextPiece();
  if (done_ < text_.size()) timer_.start();
}

void MemoPieces::cancel() {
  if (!timer_.isActive()) return;
  timer_.stop();
  whenDone_ = nullptr;
  finish();
}

void MemoPieces::putNextPiece() {
  QElapsedTimer turn;
  turn.start();
  QTextCursor cursor(memo_.document());
  do {
    qsizetype end = std::min(text_.size(), done_ + kPieceCharacters);
    // Never between the halves of a surrogate pair: each piece is text of its own.
    if (end < text_.size() && text_.at(end - 1).isHighSurrogate()) ++end;
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringView(text_).mid(done_, end - done_).toString());
    done_ = end;
  } while (done_ < text_.size() && turn.elapsed() < kTurnBudgetMs);
  // A half-loaded book is no change of the user's: 打开 meanwhile asks nothing.
  memo_.document()->setModified(false);
  if (done_ < text_.size()) return;
  timer_.stop();
  finish();
  if (auto done = std::exchange(whenDone_, nullptr)) done();
}

void MemoPieces::finish() {
  text_ = QString();
  QTextDocument* document = memo_.document();
  document->setUndoRedoEnabled(true);
  document->setModified(false);
  memo_.setReadOnly(wasReadOnly_);
  QTextCursor start(document);
  memo_.setTextCursor(start);
}

}  // namespace Vexlora
