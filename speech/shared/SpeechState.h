// What the speech service is doing, and why it last failed: the one state
// the window and the tests follow, and the reason that goes with every error.
#pragma once

#include <QObject>

namespace Vexlora {
Q_NAMESPACE

enum class SpeechState {
  Ready,         // nothing queued, playing or rendering
  Speaking,      // reading aloud on the sound device
  Paused,        // Pause was called and Resume not yet: reading is held
  Synthesizing,  // rendering into a file stream
  Error,         // the last request failed; the next one clears it
};
Q_ENUM_NS(SpeechState)

enum class SpeechError {
  None,
  EngineStart,  // vexlora-engine could not be started or did not answer
  Engine,       // the engine died, hung, sent garbage or failed the request
  AudioDevice,  // no sound device, or the sound server went away
  OutputFile,   // the WAV file could not be written
  Request,      // the request itself cannot be spoken (too long...)
};
Q_ENUM_NS(SpeechError)

}  // namespace Vexlora
