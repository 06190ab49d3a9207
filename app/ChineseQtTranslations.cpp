/*
 * Loads Qt's own qtbase catalogue for zh_CN and installs it. The translator is a child of app, so
 * it lives as long as the application; a failed load deletes it at once.
 */
#include "ChineseQtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Vexlora {

bool ChineseQtTranslations::install(QCoreApplication& app) {
  // The program speaks Chinese whatever the system's language is.
  auto* translator = new QTranslator(&app);
  if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

}  // namespace Vexlora
