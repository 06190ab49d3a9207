// The Mandarin voice's reading of a text as pinyin with tone digits, one line
// per line of the text ("重庆的银行" → "chong2 qing4 de5 yin2 hang2"), for
// checking pronunciations. Asked of a vexlora-engine process of its own, so a
// user's text never reaches the synthesizer inside the program.
#pragma once

#include <QString>

namespace Vexlora {

class PinyinReading {
 public:
  // Blocks until the engine answers. Throws std::runtime_error with a
  // message for the user when it cannot start, fails or hangs.
  static QString of(const QString& enginePath, const QString& text);
};

}  // namespace Vexlora
