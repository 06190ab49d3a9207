// `vexlora-engine --pinyin`: reads a UTF-8 text on stdin and writes the
// Mandarin voice's reading of it as pinyin (PinyinText.h) on stdout. The
// program asks for it this way so a user's text never reaches espeak-ng
// inside its own process.
#pragma once

namespace Vexlora::Engine {

// Returns the exit code: 0, or 1 with a message on stderr.
int printPinyin();

}  // namespace Vexlora::Engine
