// The reason for a failed system call as a QString, for the program's
// messages: the words come from the one table both processes share.
#pragma once

#include <QString>

#include "SystemErrorReason.h"

namespace Vexlora {

inline QString systemErrorText(int error) { return QString::fromStdString(systemErrorReason(error)); }

}  // namespace Vexlora
