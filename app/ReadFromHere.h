// Reading from a place the listener points at in the text area: a
// double-click on the text, or 从这里朗读 in the text area's context menu
// (placed first, above the editing entries). Both name the place under the
// mouse; the window then stops what it reads and reads from there.
#pragma once

#include <QObject>

class QAction;
class QPlainTextEdit;

namespace Vexlora {

class ReadFromHere : public QObject {
  Q_OBJECT
 public:
  // `command` is the menu's 从这里朗读 (it reads from the caret); the context
  // menu shows it with its key, and triggers a read from the clicked place.
  ReadFromHere(QPlainTextEdit& memo, QAction& command);

 signals:
  void requested(int position);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showContextMenu(const QPoint& at);

  QPlainTextEdit& memo_;
  QAction& command_;
  // Compared by address only: the viewport still sends events while the
  // text area is being destroyed, when it is no longer a text area.
  const QObject* viewport_;
};

}  // namespace Vexlora
