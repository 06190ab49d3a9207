// The application title: the caption of every message box and error box.
#pragma once

#include <QString>

namespace Vexlora {
inline QString applicationTitle() { return QStringLiteral("Vexlora"); }
}  // namespace Vexlora
