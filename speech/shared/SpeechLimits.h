// How long the speech service waits for the things it does not control: an
// engine's start and voice list, an engine's output during a request, and
// the sound server when a stream is opened. The defaults suit a real
// desktop; a test shortens them so that a fault it provokes shows at once,
// instead of waiting the whole time a slow machine is allowed.
#pragma once

namespace Vexlora {

struct SpeechLimits {
  // From spawning the engine to its Hello.
  int engineStartMs = 5000;
  // From the Hello to the voice list (the engine looks through the voice
  // folders meanwhile).
  int voiceListMs = 20000;
  // An engine that owes audio and sends no frame this long is taken for hung.
  int hangMs = 10000;
  // A sound server that has not opened a stream this long is not answering
  // (one stopped with SIGSTOP accepts the connection and then says nothing).
  int deviceOpenMs = 3000;
};

}  // namespace Vexlora
