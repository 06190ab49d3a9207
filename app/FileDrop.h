// Files dropped on the window are opened as 打开 opens them (the first one,
// when several are dropped); text dropped on the text area is still inserted
// as text. A file dragged from a file manager comes with its address as
// text too, which the text area would otherwise insert.
#pragma once

#include <QObject>
#include <QString>

class QMimeData;
class QPlainTextEdit;
class TForm1;

namespace Vexlora {

class FileDrop : public QObject {
  Q_OBJECT
 public:
  // Files dropped on `form` or on `memo` (its text area) are opened there.
  FileDrop(TForm1& form, QPlainTextEdit& memo);

  // The first local file among the dropped data's addresses; empty if none.
  static QString droppedFile(const QMimeData* data);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TForm1& form_;
  QPlainTextEdit& memo_;
};

}  // namespace Vexlora
