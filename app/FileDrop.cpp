/*
 * Filters the events of the window and of the text area's viewport. A drag that carries a local
 * file is accepted as a copy, and the drop opens that file; other events go on to their normal
 * handling, so dropped text still reaches the text area.
 */
#include "FileDrop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>

#include "Unit1.h"

namespace Vexlora {

FileDrop::FileDrop(TForm1& form, QPlainTextEdit& memo) : QObject(&form), form_(form), memo_(memo) {
  // The text area takes drops on its viewport; the window takes those on
  // the toolbars and the status bar.
  form.setAcceptDrops(true);
  form.installEventFilter(this);
  memo.viewport()->installEventFilter(this);
}

QString FileDrop::droppedFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls())
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) return url.toLocalFile();
  return {};
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // A drag-enter event derives from the drag-move event, so one cast serves both cases.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (droppedFile(drag->mimeData()).isEmpty()) break;
      drag->setDropAction(Qt::CopyAction);
      drag->accept();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QString file = droppedFile(drop->mimeData());
      if (file.isEmpty()) break;
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      // Qt calls this filter from its event loop, which no exception may cross.
      form_.errorBox().run([this, file] {
        if (form_.mayReplaceText()) form_.openFile(file);
      });
      memo_.setFocus();
      return true;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace Vexlora
