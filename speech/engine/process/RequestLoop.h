// The synthesis thread: takes the requests one at a time, in order, and
// renders each with its voice into Begin, Audio, Word and Done (or Failed).
// With jobs > 0 a request's text is cut into pieces at sentence ends
// (RequestPiece.h), rendered by that many helper processes at once
// (ParallelRenderer.h); the audio is the same for any number of them.
// Otherwise this process renders the text itself, which starts sooner.
#pragma once

#include <memory>

#include "EngineProtocol.h"
#include "NamesBefore.h"

namespace Vexlora::Engine {

class FrameWriter;
class ParallelRenderer;
class RequestQueue;
class VoiceCatalog;

class RequestLoop {
 public:
  struct Options {
    // Helper processes that render the pieces of every request at once
    // (0: this process renders every request itself).
    int jobs = 0;
  };

  RequestLoop(RequestQueue& queue, FrameWriter& out, const VoiceCatalog& voices, Options options);
  ~RequestLoop();
  [[noreturn]] void run();

 private:
  void render(const EngineProtocol::SpeakRequest& request);
  std::string namesBefore(const EngineProtocol::SpeakRequest& request);

  RequestQueue& queue_;
  FrameWriter& out_;
  const VoiceCatalog& voices_;
  Options options_;
  int wakeFd_ = -1;
  std::unique_ptr<ParallelRenderer> parallel_;
  // For espeak-ng voices the character scan did not cover.
  std::unique_ptr<ParallelRenderer> isolated_;
  NamesBefore namesBefore_;
};

}  // namespace Vexlora::Engine
