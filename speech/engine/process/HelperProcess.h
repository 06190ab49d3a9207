// Another vexlora-engine process started by this one to render pieces of
// long requests (ParallelRenderer.h). It runs this very executable in helper
// mode (PieceServer.h) and speaks the same wire format over two pipes; it is
// killed when this process ends (PR_SET_PDEATHSIG) and when this object goes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "EngineProtocol.h"

namespace Vexlora::Engine {

class HelperProcess {
 public:
  // Starts the helper, reading the pronunciation dictionary at
  // dictionaryPath when one is given (DictionarySnapshot.h); throws
  // std::runtime_error when it cannot be started.
  explicit HelperProcess(const std::string& dictionaryPath = {});
  ~HelperProcess();
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  // The end of the pipe the helper's frames come from (non-blocking), to poll.
  int outputFd() const { return fromHelper_; }
  bool alive() const { return alive_; }
  // Whether the voice list came; until then the helper takes no request.
  bool ready() const { return !voiceIds_.empty(); }
  // The helper's index of a voice id, or nothing.
  std::optional<std::uint32_t> voiceIndex(const std::string& id) const;

  // Sends a frame; false when the helper is gone.
  bool send(const std::string& frame);
  // Reads what the helper has sent so far and appends its frames (the Hello
  // taken out). False when the helper has closed its output or its stream
  // cannot be parsed: it is then dead.
  bool read(std::vector<EngineProtocol::Frame>& frames);
  void kill();

  // The piece the helper is rendering.
  std::optional<std::uint32_t> busyWith;
  // The voice of the first piece it was given, which it keeps loaded.
  std::optional<std::string> voice;

 private:
  pid_t pid_ = -1;
  int toHelper_ = -1;
  int fromHelper_ = -1;
  bool alive_ = true;
  EngineProtocol::FrameParser parser_{EngineProtocol::Direction::ToProgram};
  std::vector<std::string> voiceIds_;
};

}  // namespace Vexlora::Engine
