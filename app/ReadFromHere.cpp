#include "ReadFromHere.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>

namespace Vexlora {

ReadFromHere::ReadFromHere(QPlainTextEdit& memo, QAction& command) : QObject(&memo), memo_(memo), command_(command), viewport_(memo.viewport()) {
  memo.viewport()->installEventFilter(this);
  memo.setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&memo, &QPlainTextEdit::customContextMenuRequested, this, &ReadFromHere::showContextMenu);
}

bool ReadFromHere::eventFilter(QObject* watched, QEvent* event) {
  if (watched == viewport_ && event->type() == QEvent::MouseButtonDblClick) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && command_.isEnabled()) {
      // Taken instead of selecting the word: the caret goes to the place, so
      // the text area shows where the reading starts.
      QTextCursor place = memo_.cursorForPosition(mouse->position().toPoint());
      memo_.setTextCursor(place);
      emit requested(place.position());
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

void ReadFromHere::showContextMenu(const QPoint& at) {
  QMenu* menu = memo_.createStandardContextMenu(at);
  menu->setObjectName(QStringLiteral("MemoContextMenu"));
  const int position = memo_.cursorForPosition(at).position();
  // A stand-in with the command's caption and key, so that choosing it reads
  // from where the menu was opened, not from the caret.
  auto* here = new QAction(command_.text(), menu);
  here->setObjectName(QStringLiteral("ReadFromHereContextItem"));
  here->setShortcut(command_.shortcut());
  here->setEnabled(command_.isEnabled());
  connect(here, &QAction::triggered, this, [this, position] { emit requested(position); });
  const QList<QAction*> items = menu->actions();
  menu->insertAction(items.value(0), here);
  menu->insertSeparator(items.value(0));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(memo_.viewport()->mapToGlobal(at));
}

}  // namespace Vexlora
