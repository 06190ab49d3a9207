// Qt's own texts (file dialog buttons and labels, message box buttons, the
// text area's context menu) in Chinese, like the rest of the program.
#pragma once

class QCoreApplication;

namespace Vexlora {

class ChineseQtTranslations {
 public:
  // Loads Qt's zh_CN catalogues from Qt's translations folder and installs
  // them on app. Returns false when they are not there (the program then
  // shows Qt's texts in English).
  static bool install(QCoreApplication& app);
};

}  // namespace Vexlora
