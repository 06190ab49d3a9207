// Vexlora: reads Chinese (and other) text aloud, or renders it to WAV files.
#include <QApplication>
#include <QCommandLineParser>

#include "AppTitle.h"
#include "ChineseQtTranslations.h"
#include "ErrorBox.h"
#include "Form1Layout.h"
#include "InterruptCleanup.h"
#include "QtUserDialogs.h"
#include "Theme.h"
#include "Unit1.h"
#include "UserSettings.h"
#include "VexloraVersion.h"
#include "VisualStyle.h"

int main(int argc, char* argv[]) {
  // Interrupted during a WAV export: the half-written file goes too.
  Vexlora::InterruptCleanup::installSignalHandlers();
  QApplication app(argc, argv);
  Vexlora::ChineseQtTranslations::install(app);
  QApplication::setApplicationName(Vexlora::applicationTitle());
  QApplication::setApplicationVersion(QStringLiteral(VEXLORA_VERSION));
  QApplication::setWindowIcon(Vexlora::Form1Layout::programIcon());

  // `vexlora FILE` opens FILE (as a file manager's "Open with" does).
  QCommandLineParser arguments;
  arguments.addHelpOption();
  arguments.addVersionOption();
  arguments.addPositionalArgument(QStringLiteral("file"), QCoreApplication::translate("main", "要打开的文本文件或电子书（EPUB、FB2、HTML、DOCX、ODT、PDF）"), QStringLiteral("[file]"));
  arguments.process(app);

  Vexlora::QtUserDialogs dialogs;
  Vexlora::ErrorBox(dialogs, nullptr).run([&app] { Vexlora::VisualStyle::apply(app, QStringLiteral("Sky")); });
  Vexlora::Theme::applyBeforeWidgets();

  TForm1::Options options;
  options.settingsFile = Vexlora::UserSettings::defaultFile();
  options.fileToOpen = arguments.positionalArguments().value(0);
  int status = 0;
  {
    TForm1 form(dialogs, options);
    form.show();
    status = app.exec();
  }
  // Sound devices the window closed are deleted from the event queue.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return status;
}
