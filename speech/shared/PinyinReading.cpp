/*
 * Hands the text to the engine's stdin as UTF-8 and decodes its answer likewise.
 */
#include "PinyinReading.h"

#include "EngineCommand.h"

namespace Vexlora {

QString PinyinReading::of(const QString& enginePath, const QString& text) {
  return QString::fromUtf8(EngineCommand::run(enginePath, {QStringLiteral("--pinyin")}, text.toUtf8()));
}

}  // namespace Vexlora
