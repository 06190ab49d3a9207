// Keeps the text area responsive with texts that have no place to break a
// line: while the document holds a run too long to wrap at word boundaries
// (UnbreakableRuns.h), the text area wraps anywhere, as fast as an ordinary
// text of the same size; a new document is judged afresh. The text itself is
// never changed.
#pragma once

#include <QObject>
#include <QStringView>

class QPlainTextEdit;

namespace Vexlora {

class MemoWrapGuard : public QObject {
  Q_OBJECT
 public:
  explicit MemoWrapGuard(QPlainTextEdit* memo);

  // Sets the wrap mode for a text about to replace the whole text area's:
  // setPlainText lays the text out once before it reports the change, so an
  // opened file is judged here first.
  static void chooseFor(QPlainTextEdit* memo, QStringView text);

  // Wraps anywhere from now on if a text about to be inserted holds a run too
  // long to wrap at word boundaries; a run formed only with the text around
  // it is still caught once it is in.
  static void beforeInsert(QPlainTextEdit* memo, QStringView inserted);

 private:
  // Before the text area lays out the changed text (QTextDocument emits
  // contentsChange first).
  void onContentsChange(int position, int removed, int added);

  QPlainTextEdit* memo_;
};

}  // namespace Vexlora
