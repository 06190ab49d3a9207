// The fonts of the window. The preferred family is often missing on Linux;
// the CJK family after it is the explicit fallback, so Chinese text never
// depends on what fontconfig happens to pick.
#pragma once

#include <QFont>
#include <QStringList>

namespace Vexlora {

class Fonts {
 public:
  static QStringList families();
  // Menus, toolbars, choosers, status bar, dialogs.
  static QFont ui();
  // The text area: 15 pixels high.
  static QFont memo();
};

}  // namespace Vexlora
