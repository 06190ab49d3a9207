// Vexlora: reads Chinese (and other) text aloud, or renders it to WAV files.
#include <QApplication>

#include "AppTitle.h"
#include "ChineseQtTranslations.h"
#include "ErrorBox.h"
#include "Form1Layout.h"
#include "QtUserDialogs.h"
#include "Unit1.h"
#include "VexloraVersion.h"
#include "VisualStyle.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  Vexlora::ChineseQtTranslations::install(app);
  QApplication::setApplicationName(Vexlora::applicationTitle());
  QApplication::setApplicationVersion(QStringLiteral(VEXLORA_VERSION));
  QApplication::setWindowIcon(Vexlora::Form1Layout::programIcon());

  Vexlora::QtUserDialogs dialogs;
  Vexlora::ErrorBox(dialogs, nullptr).run([&app] { Vexlora::VisualStyle::apply(app, QStringLiteral("Sky")); });

  TForm1 form(dialogs);
  form.show();
  return app.exec();
}
