#include "RequestLoop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "EspeakSafeCharacters.h"
#include "FrameWriter.h"
#include "ParallelRenderer.h"
#include "PreparedText.h"
#include "RequestQueue.h"
#include "RequestRenderer.h"
#include "VoiceCatalog.h"

namespace Vexlora::Engine {

namespace EP = EngineProtocol;

namespace {
// A neural voice loads a model of its own in every process and cuts its text
// itself: it stays in this process, as one text.
bool rendersInPieces(const std::string& voiceId) { return voiceId.rfind("neural:", 0) != 0; }

// espeak-ng damages its heap on some characters, differently in every voice;
// only the voices the character scan covered get text it makes safe
// (EspeakSafeCharacters.h). Every other espeak-ng voice is rendered by a
// helper, each piece in a process that ends with it, so a damaged heap never
// reaches another request. Mandarin reads through scanned voices; flite and
// the neural voices do not use espeak-ng here.
bool isProvenSafe(const std::string& voiceId) {
  constexpr std::string_view kEspeak = "espeak:";
  if (voiceId.rfind(kEspeak, 0) != 0) return true;
  return isEspeakScannedVoice(std::string_view(voiceId).substr(kEspeak.size()));
}
}  // namespace

RequestLoop::RequestLoop(RequestQueue& queue, FrameWriter& out, const VoiceCatalog& voices, Options options)
    : queue_(queue), out_(out), voices_(voices), options_(options) {
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) {
    std::perror("vexlora-engine: eventfd; rendering without helpers");
    return;
  }
  queue_.setWakeFd(wakeFd_);
  if (options_.jobs > 0) parallel_ = std::make_unique<ParallelRenderer>(options_.jobs, queue_, out_, wakeFd_);
}

RequestLoop::~RequestLoop() {
  parallel_.reset();
  isolated_.reset();
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void RequestLoop::run() {
  for (;;) {
    const EP::SpeakRequest request = queue_.takeNext();
    render(request);
    queue_.finishCurrent();
  }
}

// The names of the text the program sent before the request; each request
// brings its own (a new reading forgets the last one's), continuing the
// previous request's only when its text says so.
std::string RequestLoop::namesBefore(const EP::SpeakRequest& request) {
  if (!request.before) {
    namesBefore_.restart();
    return {};
  }
  if (!request.before->continues) namesBefore_.restart();
  namesBefore_.learn(request.before->text);
  return namesBefore_.write();
}

void RequestLoop::render(const EP::SpeakRequest& request) {
  Synthesizer* synthesizer = voices_.synthesizer(request.voice);
  if (!synthesizer) {
    out_.write(EP::encode(EP::FailedMessage{request.request, EP::FailureReason::UnknownVoice, {std::to_string(request.voice)}}));
    return;
  }
  try {
    PreparedText text(request.text);
    text.documentNames = request.names.empty() ? namesBefore(request) : request.names;
    const std::string& voiceId = voices_.info(request.voice).id;
    out_.write(EP::encode(EP::BeginMessage{request.request}));
    if (parallel_ && rendersInPieces(voiceId)) {
      parallel_->render(request, text, voiceId);
      return;
    }
    if (!isProvenSafe(voiceId) && wakeFd_ >= 0) {
      // One helper, started with the first such request and kept.
      if (!isolated_) isolated_ = std::make_unique<ParallelRenderer>(1, queue_, out_, wakeFd_);
      isolated_->render(request, text, voiceId);
      return;
    }
    RequestRenderer renderer(request.request, text, queue_, out_);
    synthesizer->speak(text, request.rate, renderer);
    out_.write(EP::encode(EP::DoneMessage{request.request, queue_.cancelled() ? EP::DoneStatus::Cancelled : EP::DoneStatus::Rendered}));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vexlora-engine: request %u failed: %s\n", request.request, e.what());
    out_.write(EP::encode(EP::failedMessage(request.request, e)));
  }
}

}  // namespace Vexlora::Engine
