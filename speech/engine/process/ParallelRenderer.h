// Renders a long request in several processes at once: its pieces
// (RequestPiece.h) go to helper processes (HelperProcess.h), each as a
// request of its own, and their frames reach the program strictly in piece
// order, with the positions and sample offsets the pieces would have had in
// this process. The audio is therefore the same as when this process renders
// the pieces one after another.
//
// Memory stays bounded whatever the text's length: at most a few pieces are
// handed out ahead of the one being sent, and a helper is read only while a
// bounded amount of its audio waits here. Audio goes to the program only
// while it has granted credit, and a cancel stops every helper at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DictionarySnapshot.h"
#include "EngineProtocol.h"

namespace Vexlora::Engine {

class FrameWriter;
class HelperProcess;
class PreparedText;
class RequestQueue;

class ParallelRenderer {
 public:
  // `helpers` processes render the pieces; wakeFd is readable whenever the
  // queue gets credit or a cancel.
  ParallelRenderer(int helpers, RequestQueue& queue, FrameWriter& out, int wakeFd);
  ~ParallelRenderer();

  // Renders the request's text with a voice (its id in the catalogue) and
  // ends it with Done. Throws std::runtime_error (message for the user) when
  // a piece fails or a helper dies; the helpers are then ready for the next
  // request (a dead one is replaced).
  void render(const EngineProtocol::SpeakRequest& request, const PreparedText& text, const std::string& voiceId);

 private:
  struct Piece;
  struct Run;
  void startHelpers(const std::string& voiceId);
  void handOut(Run& run);
  void forward(Run& run);
  void forwardInto(Run& run, std::string& batch);
  void wait(Run& run);
  void take(Run& run, std::size_t helper, EngineProtocol::Frame&& frame);
  void stopHelpers();

  int helperCount_;
  RequestQueue& queue_;
  FrameWriter& out_;
  int wakeFd_;
  // What the helpers read as the pronunciation dictionary: one version for
  // all pieces of a request.
  DictionarySnapshot dictionary_;
  std::vector<std::unique_ptr<HelperProcess>> helpers_;
  std::uint32_t nextPieceRequest_ = 1;
};

}  // namespace Vexlora::Engine
