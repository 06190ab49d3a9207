// Why a system call failed, in the user's words: the C library's own are
// English on most machines this program runs on, and a message for the user
// is Chinese throughout. One table for the program and the engine, so the
// same failure reads the same wherever it happened.
#pragma once

#include <string>

namespace Vexlora {

// errno → a Chinese reason naming the cause ("磁盘已满"); an error without
// a translation here gets the C library's text.
std::string systemErrorReason(int error);

}  // namespace Vexlora
