// The loop of a helper engine (vexlora-engine --helper), which another engine
// starts to render the pieces of its long requests (ParallelRenderer.h).
//
// Every piece is rendered in a child forked for it from this process, which
// has loaded its voices but never synthesized anything. Each piece therefore
// starts from the same state of the synthesizers, whatever was rendered
// before it and in whichever helper: espeak-ng carries state from one
// synthesis to the next (the same text twice in one process can differ by a
// few samples) and cannot be shut down and started again within a process.
// A fork costs about a millisecond; a piece takes seconds to synthesize.
//
// The child writes the piece's Audio and Word frames; its end (Done, or
// Failed when it could not finish) is written here once it has exited, so
// nothing else is ever written in the middle of its frames. The child never
// waits for credit: the pipe to the engine holds it back whenever that engine
// stops reading. To cancel, the engine kills this helper, whose child then
// dies with it.
#pragma once

#include <cstdint>
#include <optional>

#include "EngineProtocol.h"

namespace Vexlora::Engine {

class FrameWriter;
class VoiceCatalog;

class PieceServer {
 public:
  PieceServer(const VoiceCatalog& voices, FrameWriter& out, int input) : voices_(voices), out_(out), input_(input) {}
  // Serves requests until the input ends.
  void run();

 private:
  void serve(const EngineProtocol::SpeakRequest& request);
  // In the child: renders the piece; the process's exit status.
  int renderInChild(const EngineProtocol::SpeakRequest& request);

  const VoiceCatalog& voices_;
  FrameWriter& out_;
  int input_;
  // The voice loaded here before the first fork (Synthesizer::loadVoice).
  // It stays loaded: the engine starts another helper for another voice,
  // so that every piece of a voice starts from the same state.
  std::optional<std::uint32_t> loadedVoice_;
};

}  // namespace Vexlora::Engine
