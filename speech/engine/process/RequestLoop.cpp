#include "RequestLoop.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "FrameWriter.h"
#include "PreparedText.h"
#include "RequestQueue.h"
#include "RequestRenderer.h"
#include "VoiceCatalog.h"

namespace Vexlora::Engine {

namespace EP = EngineProtocol;

void RequestLoop::run() {
  for (;;) {
    const EP::SpeakRequest request = queue_.takeNext();
    render(request);
    queue_.finishCurrent();
  }
}

void RequestLoop::render(const EP::SpeakRequest& request) {
  Synthesizer* synthesizer = voices_.synthesizer(request.voice);
  if (!synthesizer) {
    out_.write(EP::encode(EP::FailedMessage{request.request, "找不到所选的语音（编号 " + std::to_string(request.voice) + "）。"}));
    return;
  }
  try {
    const PreparedText text(request.text);
    out_.write(EP::encode(EP::BeginMessage{request.request}));
    RequestRenderer renderer(request.request, text, queue_, out_);
    synthesizer->speak(text, request.rate, renderer);
    out_.write(EP::encode(EP::DoneMessage{request.request, queue_.cancelled() ? EP::DoneStatus::Cancelled : EP::DoneStatus::Rendered}));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vexlora-engine: request %u failed: %s\n", request.request, e.what());
    out_.write(EP::encode(EP::FailedMessage{request.request, e.what()}));
  }
}

}  // namespace Vexlora::Engine
