#include "StartupNote.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "PanelStatusBar.h"
#include "Unit1.h"

namespace Vexlora {

QString StartupNote::text(const QString& path, const QString& reason) {
  return QCoreApplication::translate("StartupNote", "上次打开的“%1”未能重新打开：%2").arg(QFileInfo(path).fileName(), reason);
}

void StartupNote::fileSkipped(TForm1& form, const QString& path, const QString& reason) {
  // The hint panel: the status bar's own message would hide the panels.
  form.StatusBar1->setPanelText(1, text(path, reason));
}

}  // namespace Vexlora
