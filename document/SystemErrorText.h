// The reason for a failed system call, for the user in Chinese: the C
// library's own words depend on the installed locales and are English on
// most machines this program runs on.
#pragma once

#include <QString>

namespace Vexlora {

// errno → a Chinese reason naming the cause ("磁盘已满"); an error without
// a translation here gets the C library's text.
QString systemErrorText(int error);

}  // namespace Vexlora
