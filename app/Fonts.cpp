/*
 * Supplies the window's fonts from one shared family list, sized in points for the controls and in
 * pixels for the text.
 */
#include "Fonts.h"

namespace Vexlora {

QStringList Fonts::families() {
  return {QStringLiteral("微软雅黑"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans")};
}

QFont Fonts::ui() {
  QFont font;
  font.setFamilies(families());
  font.setPointSize(9);
  return font;
}

QFont Fonts::memo() {
  QFont font;
  font.setFamilies(families());
  font.setPixelSize(15);
  return font;
}

}  // namespace Vexlora
