// The window's text area: a plain text editor that chooses how to wrap pasted
// or dropped text before taking it in. A run without breaks in it is then laid
// out once, wrapped anywhere; otherwise the text area lays it out at word
// boundaries inside the change, and again when MemoWrapGuard switches the wrap
// mode (twice the time: 0.5 s for a pasted 1 MB run).
#pragma once

#include <QPlainTextEdit>

namespace Vexlora {

class MemoEdit : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit MemoEdit(QWidget* parent = nullptr);

 protected:
  void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace Vexlora
