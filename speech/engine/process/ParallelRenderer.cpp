#include "ParallelRenderer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>
#include <stdexcept>
#include <variant>

#include "DocumentNames.h"
#include "FrameWriter.h"
#include "HelperProcess.h"
#include "Lexicon.h"
#include "PreparedText.h"
#include "RequestPiece.h"
#include "RequestQueue.h"
#include "UserDictionary.h"

namespace Vexlora::Engine {

namespace EP = EngineProtocol;

namespace {
// Audio of the pieces that may wait here before their turn, all together;
// beyond it the helpers of pieces behind the first are not read, which holds
// them back (their pipes fill). A piece is at most a minute or two of
// speech, a few megabytes: the helper of the piece behind the one being sent
// runs ahead by this much plus its pipe's megabyte, most of its piece. Each
// byte held here is memory of this process, the largest of an export: 2 MB
// made no export slower than 4 MB did and keeps the engine's peak 2 MB lower.
constexpr std::int64_t kWaitingBudget = 2 * 1024 * 1024;
constexpr int kPollMs = 1000;

}  // namespace

struct ParallelRenderer::Piece {
  Piece(const PreparedText& text, std::size_t begin, std::size_t end, std::uint32_t id, std::size_t helper)
      : piece(text, begin, end), id(id), helper(helper) {}
  RequestPiece piece;
  std::uint32_t id;    // the helper's request
  std::size_t helper;  // index in helpers_
  std::deque<EP::Frame> frames;  // Audio and Word frames not sent yet
  std::int64_t buffered = 0;     // their audio bytes
  bool ended = false;
};

struct ParallelRenderer::Run {
  Run(const EP::SpeakRequest& request, const PreparedText& text, const std::string& voiceId)
      : request(request), text(text), voiceId(voiceId), names(DocumentNames::read(text.documentNames)) {}
  const EP::SpeakRequest& request;
  const PreparedText& text;
  const std::string& voiceId;
  std::size_t nextCut = 0;  // where the next piece to hand out starts
  // The names established before nextCut (and those the request brought
  // along), which every piece is read with, as it would be in one process
  // reading the pieces one after another.
  DocumentNames names;
  std::size_t namesLearnedTo = 0;
  std::deque<std::unique_ptr<Piece>> pieces;  // handed out, not yet sent whole; in order
  std::uint64_t sampleBase = 0;    // samples sent before the first of pieces
  std::uint64_t frontSamples = 0;  // samples sent of the first of pieces
};

ParallelRenderer::ParallelRenderer(int helpers, RequestQueue& queue, FrameWriter& out, int wakeFd)
    : helperCount_(helpers), queue_(queue), out_(out), wakeFd_(wakeFd), dictionary_(UserDictionary::defaultPath()) {}

ParallelRenderer::~ParallelRenderer() = default;

void ParallelRenderer::render(const EP::SpeakRequest& request, const PreparedText& text, const std::string& voiceId) {
  // Before any piece is handed out, and not again until the request ends.
  dictionary_.update();
  startHelpers(voiceId);
  Run run(request, text, voiceId);
  try {
    for (;;) {
      if (queue_.cancelled()) {
        stopHelpers();
        out_.write(EP::encode(EP::DoneMessage{request.request, EP::DoneStatus::Cancelled}));
        return;
      }
      forward(run);
      if (run.pieces.empty() && run.nextCut >= text.size()) {
        out_.write(EP::encode(EP::DoneMessage{request.request, EP::DoneStatus::Rendered}));
        return;
      }
      handOut(run);
      wait(run);
    }
  } catch (...) {
    stopHelpers();
    throw;
  }
}

// Helpers that have loaded another voice are replaced too: a helper forks
// every piece from the state its voice left (PieceServer.h), which must be
// the same for every piece of a voice.
void ParallelRenderer::startHelpers(const std::string& voiceId) {
  std::erase_if(helpers_, [&](const auto& h) { return !h->alive() || (h->voice && *h->voice != voiceId); });
  while (helpers_.size() < static_cast<std::size_t>(helperCount_)) helpers_.push_back(std::make_unique<HelperProcess>(dictionary_.path()));
}

// The next pieces, to helpers that are free, while few enough wait.
void ParallelRenderer::handOut(Run& run) {
  const std::size_t ahead = 2 * helpers_.size();
  for (std::size_t h = 0; h < helpers_.size() && run.pieces.size() < ahead && run.nextCut < run.text.size(); ++h) {
    HelperProcess& helper = *helpers_[h];
    if (!helper.alive() || !helper.ready() || helper.busyWith) continue;
    const std::optional<std::uint32_t> voice = helper.voiceIndex(run.voiceId);
    if (!voice) throw EP::RequestFailure(EP::FailureReason::Synthesis, {EP::FailureDetail::HelperVoice, run.voiceId});
    const std::size_t end = requestPieceEnd(run.text, run.nextCut);
    auto piece = std::make_unique<Piece>(run.text, run.nextCut, end, nextPieceRequest_++, h);
    helper.busyWith = piece->id;
    helper.voice = run.voiceId;
    run.names.learn(run.text.codePoints(), run.namesLearnedTo, run.nextCut, Lexicon::builtIn());
    run.namesLearnedTo = run.nextCut;
    if (!helper.send(EP::encodeSpeak(piece->id, *voice, run.request.rate, piece->piece.text(), run.names.write()))) {
      throw EP::RequestFailure(EP::FailureReason::RenderProcess, {EP::FailureDetail::RenderHelper});
    }
    run.pieces.push_back(std::move(piece));
    run.nextCut = end;
  }
}

// Sends what the pieces in front have rendered, as far as the program's
// credit goes, gathered into few large writes.
void ParallelRenderer::forward(Run& run) {
  std::string batch;
  forwardInto(run, batch);
  if (!batch.empty()) out_.write(batch);
}

void ParallelRenderer::forwardInto(Run& run, std::string& batch) {
  constexpr std::size_t kBatchBytes = 256 * 1024;
  while (!run.pieces.empty()) {
    Piece& front = *run.pieces.front();
    while (!front.frames.empty()) {
      const EP::Frame& frame = front.frames.front();
      if (frame.type == EP::FrameType::Audio) {
        const EP::AudioChunk chunk = EP::decodeAudio(frame.payload);
        if (!chunk.samples.empty()) {
          if (!queue_.hasCredit()) return;
          EP::appendAudio(batch, run.request.request, chunk.samples);
          queue_.spendCredit(static_cast<std::int64_t>(chunk.samples.size()));
          run.frontSamples += chunk.sampleCount();
          front.buffered -= static_cast<std::int64_t>(chunk.samples.size());
        } else {
          batch += EP::encode(EP::AudioChunk{run.request.request, {}});  // still working
        }
      } else {
        const EP::WordEvent word = EP::decodeWord(frame.payload);
        const std::uint32_t position = front.piece.requestPosition(word.textPosition);
        const std::uint32_t end = front.piece.requestPosition(word.textPosition + word.textLength);
        batch += EP::encode(EP::WordEvent{run.request.request, run.sampleBase + word.sampleOffset, position, end - position});
      }
      front.frames.pop_front();
      if (batch.size() >= kBatchBytes) {
        out_.write(batch);
        batch.clear();
      }
    }
    if (!front.ended) return;
    run.sampleBase += run.frontSamples;
    run.frontSamples = 0;
    run.pieces.pop_front();
  }
}

// Until a helper that may still send sends something, the program grants
// credit or cancels. While the budget's worth of audio waits here, only the
// helper of the piece being sent is read (it waits for the program's credit
// instead), so the others' pipes fill and hold them back.
void ParallelRenderer::wait(Run& run) {
  std::int64_t waiting = 0;
  for (const auto& piece : run.pieces) waiting += piece->buffered;
  std::vector<pollfd> fds;
  fds.push_back({wakeFd_, POLLIN, 0});
  for (std::size_t h = 0; h < helpers_.size(); ++h) {
    const HelperProcess& helper = *helpers_[h];
    bool listen = helper.alive();
    for (const auto& piece : run.pieces) {
      const bool first = piece == run.pieces.front();
      if (piece->helper == h && !piece->ended && (first ? piece->buffered : waiting) >= kWaitingBudget) listen = false;
    }
    fds.push_back({listen ? helper.outputFd() : -1, POLLIN, 0});
  }
  if (::poll(fds.data(), fds.size(), kPollMs) < 0 && errno != EINTR) {
    throw EP::RequestFailure(EP::FailureReason::RenderProcess, {EP::FailureDetail::RenderRead, std::strerror(errno)});
  }
  if (fds[0].revents) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
  }
  for (std::size_t h = 0; h < helpers_.size(); ++h) {
    if (!fds[h + 1].revents) continue;
    HelperProcess& helper = *helpers_[h];
    std::vector<EP::Frame> frames;
    const bool alive = helper.read(frames);
    for (EP::Frame& frame : frames) take(run, h, std::move(frame));
    // Whether it held a piece or was still starting, the request cannot
    // count on it any more; the next request starts a new one.
    if (!alive) {
      helper.busyWith.reset();
      throw EP::RequestFailure(EP::FailureReason::RenderProcess, {EP::FailureDetail::RenderHelper});
    }
  }
}

// One frame from a helper: kept with its piece, or dropped when it belongs
// to a piece of a request that has ended (cancelled, or failed elsewhere).
void ParallelRenderer::take(Run& run, std::size_t h, EP::Frame&& frame) {
  HelperProcess& helper = *helpers_[h];
  const EP::ToProgram message = EP::decodeToProgram(frame);
  const std::uint32_t id = EP::requestOf(message);
  const bool ends = std::holds_alternative<EP::DoneMessage>(message) || std::holds_alternative<EP::FailedMessage>(message);
  if (ends && helper.busyWith == id) helper.busyWith.reset();
  Piece* piece = nullptr;
  for (const auto& p : run.pieces) {
    if (p->id == id && p->helper == h) piece = p.get();
  }
  if (!piece || piece->ended) return;
  if (const auto* audio = std::get_if<EP::AudioChunk>(&message)) {
    piece->buffered += static_cast<std::int64_t>(audio->samples.size());
    piece->frames.push_back(std::move(frame));
  } else if (std::holds_alternative<EP::WordEvent>(message)) {
    piece->frames.push_back(std::move(frame));
  } else if (const auto* failed = std::get_if<EP::FailedMessage>(&message)) {
    // The request cannot be whole any more: it fails now rather than once
    // the pieces before this one have been sent.
    throw EP::RequestFailure(failed->reason, failed->fields);
  } else if (ends) {
    piece->ended = true;
  }
}

// A helper in the middle of a piece may be in the middle of a frame too: it
// is killed (with the child rendering its piece), and the next request starts
// a new one in its place.
void ParallelRenderer::stopHelpers() {
  for (const auto& helper : helpers_) {
    if (helper->busyWith) helper->kill();
  }
}

}  // namespace Vexlora::Engine
