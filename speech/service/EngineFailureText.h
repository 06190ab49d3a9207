// The words for the user when the engine fails a request. The engine sends
// a reason and the details that go with it (a voice's index, a signal's
// name, what a library said); the sentence is made here, on the program's
// side, through Qt's translation, and the reason decides which of the
// service's errors the failure is.
#pragma once

#include <QString>

#include "EngineProtocol.h"
#include "SpeechState.h"

namespace Vexlora {

class EngineFailureText {
 public:
  static QString of(const EngineProtocol::FailedMessage& failed);
  static SpeechError errorOf(EngineProtocol::FailureReason reason);
};

}  // namespace Vexlora
