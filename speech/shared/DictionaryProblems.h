// The lines of the user's pronunciation dictionary that a reading skips, as
// the engine finds them ("FILE:LINE: message" per line, empty when every
// line is usable). Asked of a vexlora-engine process, which owns the
// dictionary's rules, so that its users need none of the Mandarin front end.
#pragma once

#include <QString>

namespace Vexlora {

class DictionaryProblems {
 public:
  // Blocks until the engine answers. Throws std::runtime_error with a
  // message for the user when it cannot start, fails or hangs.
  static QString of(const QString& enginePath);
};

}  // namespace Vexlora
