/*
 * Runs the engine once with no input text and decodes its output as UTF-8.
 */
#include "DictionaryProblems.h"

#include "EngineCommand.h"

namespace Vexlora {

QString DictionaryProblems::of(const QString& enginePath) {
  return QString::fromUtf8(EngineCommand::run(enginePath, {QStringLiteral("--dictionary-problems")}));
}

}  // namespace Vexlora
