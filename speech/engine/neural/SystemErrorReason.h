// Why a system call failed, in the user's words: the C library's own are
// English on most machines this program runs on, and a message for the user
// is Chinese throughout.
#pragma once

#include <string>

namespace Vexlora::Engine {

// errno → a Chinese reason ("磁盘已满"); an error without a translation
// here is named by its number.
std::string systemErrorReason(int error);

}  // namespace Vexlora::Engine
