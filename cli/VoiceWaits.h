// vexlora-say works one step after another, without a window: these wait,
// in an event loop of the command's own, for what the voice tells by its
// signals (the voice itself never waits).
#pragma once

#include "SpeechLib_TLB.h"

namespace Vexlora::VoiceWaits {

// The installed voices, once the engine has named them. Throws with the
// voice's message when the engine cannot start. forExport: asked of the
// engine that exports, for a command that only writes files.
ISpeechObjectTokens voices(TSpVoice& voice, bool forExport = false);
// Returns once nothing is left queued, rendering or playing on the voice's
// current output (a file stream's file complete). Throws with the voice's
// message when a request failed meanwhile.
void untilDone(TSpVoice& voice);

}  // namespace Vexlora::VoiceWaits
