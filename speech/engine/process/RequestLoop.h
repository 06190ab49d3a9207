// The synthesis thread: takes the requests one at a time, in order, and
// renders each with its voice into Begin, Audio, Word and Done (or Failed).
#pragma once

#include "EngineProtocol.h"

namespace Vexlora::Engine {

class FrameWriter;
class RequestQueue;
class VoiceCatalog;

class RequestLoop {
 public:
  RequestLoop(RequestQueue& queue, FrameWriter& out, const VoiceCatalog& voices)
      : queue_(queue), out_(out), voices_(voices) {}
  [[noreturn]] void run();

 private:
  void render(const EngineProtocol::SpeakRequest& request);

  RequestQueue& queue_;
  FrameWriter& out_;
  const VoiceCatalog& voices_;
};

}  // namespace Vexlora::Engine
