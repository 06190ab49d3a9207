#include "PieceServer.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <variant>

#include "FrameWriter.h"
#include "IncomingFrames.h"
#include "PreparedText.h"
#include "RequestQueue.h"
#include "RequestRenderer.h"
#include "Synthesizer.h"
#include "VoiceCatalog.h"

namespace Vexlora::Engine {

namespace EP = EngineProtocol;

namespace {
// How a child ends: rendered whole, or it has written its Failed itself.
constexpr int kRendered = 0;
constexpr int kFailureWritten = 3;

// How the child ended, as fields: "signal", its number and name, or "exit"
// and the code.
std::vector<std::string> endedBadly(int status) {
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    const char* name = sigabbrev_np(signal);
    return {EP::FailureDetail::RenderSignal, std::to_string(signal), name ? std::string("SIG") + name : std::string()};
  }
  return {EP::FailureDetail::RenderExit, std::to_string(WEXITSTATUS(status))};
}
}  // namespace

void PieceServer::run() {
  voices_.finishPreparing();
  try {
    // Until the engine is gone. Credit and cancels are not part of a
    // helper's conversation: the pipe paces a piece, and a cancel kills the
    // helper.
    readIncomingFrames(input_, [this](const EP::Frame& frame) {
      EP::ToEngine message = EP::decodeToEngine(frame);
      if (auto* speak = std::get_if<EP::SpeakRequest>(&message)) serve(*speak);
    });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vexlora-engine helper: bad input from the engine: %s\n", e.what());
  }
}

void PieceServer::serve(const EP::SpeakRequest& request) {
  if (!loadedVoice_) {
    loadedVoice_ = request.voice;
    if (Synthesizer* synthesizer = voices_.synthesizer(request.voice)) {
      try {
        synthesizer->loadVoice();
      } catch (const std::exception& e) {
        out_.write(EP::encode(EP::failedMessage(request.request, e, EP::FailureReason::VoiceModel)));
        return;
      }
    }
  } else if (*loadedVoice_ != request.voice) {
    std::fprintf(stderr, "vexlora-engine helper: voice %u after voice %u; its audio may differ slightly\n", request.voice,
                 *loadedVoice_);
  }
  if (Synthesizer* synthesizer = voices_.synthesizer(request.voice)) synthesizer->refreshUserFiles();
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    out_.write(EP::encode(EP::FailedMessage{request.request, EP::FailureReason::RenderProcess, {EP::FailureDetail::RenderStart, std::strerror(errno)}}));
    return;
  }
  if (child == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);  // the helper was killed before prctl
    ::_exit(renderInChild(request));
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      status = -1;
      break;
    }
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == kRendered) {
    out_.write(EP::encode(EP::DoneMessage{request.request, EP::DoneStatus::Rendered}));
  } else if (!(WIFEXITED(status) && WEXITSTATUS(status) == kFailureWritten)) {
    out_.write(EP::encode(EP::FailedMessage{request.request, EP::FailureReason::RenderProcess, endedBadly(status)}));
  }
}

int PieceServer::renderInChild(const EP::SpeakRequest& request) {
  // Nobody waits for single frames of a piece; a pipe write per frame would
  // cost more than the frames' bytes.
  FrameWriter out(out_.fd(), 64 * 1024);
  try {
    Synthesizer* synthesizer = voices_.synthesizer(request.voice);
    if (!synthesizer) throw EP::RequestFailure(EP::FailureReason::UnknownVoice, {std::to_string(request.voice)});
    RequestQueue queue;
    queue.push(request);
    queue.takeNext();
    queue.allowUnlimitedAudio();
    PreparedText text(request.text);
    text.documentNames = request.names;
    RequestRenderer renderer(request.request, text, queue, out);
    // flite draws on rand(): every piece starts from the same seed.
    std::srand(1);
    synthesizer->speak(text, request.rate, renderer);
    out.flush();
    return kRendered;
  } catch (const std::exception& e) {
    out.write(EP::encode(EP::failedMessage(request.request, e)));
    out.flush();
    return kFailureWritten;
  }
}

}  // namespace Vexlora::Engine
