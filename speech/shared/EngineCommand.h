// Runs vexlora-engine once in one of its command-line modes (--pinyin,
// --dictionary-problems) and returns what it wrote: the tools that ask the
// engine a single question share how it is started, fed and timed out.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Vexlora {

class EngineCommand {
 public:
  // Writes input to the engine's stdin, closes it and returns its stdout.
  // Blocks until the engine ends. Throws std::runtime_error with a message
  // for the user when it cannot start, fails or hangs.
  static QByteArray run(const QString& enginePath, const QStringList& arguments, const QByteArray& input = {});
};

}  // namespace Vexlora
