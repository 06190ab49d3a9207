// The program's visual styles, carried as style sheets in the resources
// under ":/VCLSTYLE/<NAME>".
#pragma once

#include <QString>

class QApplication;

namespace Vexlora {

class VisualStyle {
 public:
  // Applies the style; throws std::runtime_error "Style '<name>' not found"
  // when the program does not carry it (the look is then left as it was).
  static void apply(QApplication& app, const QString& name);
  static QString resourcePath(const QString& name);
};

}  // namespace Vexlora
