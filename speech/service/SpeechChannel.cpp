#include "SpeechChannel.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

#include "EngineFailureText.h"
#include "EngineProcess.h"
#include "SpeechFailure.h"
#include "SpeechOutput.h"

namespace Vexlora {

using EngineProtocol::Frame;

namespace {
// Smaller grants are not worth a frame.
constexpr std::int64_t kMinGrantBytes = 4096;

// length code units of s from `from`, as the wire format takes them, without a copy.
std::u16string_view unitsOf(const QString& s, qsizetype from, qsizetype length) {
  return std::u16string_view(reinterpret_cast<const char16_t*>(s.constData()) + from, static_cast<std::size_t>(length));
}
}  // namespace

SpeechChannel::SpeechChannel(std::function<QString()> enginePath, std::unique_ptr<SpeechOutput> output,
                             std::function<QStringList()> engineArguments, QObject* parent)
    : QObject(parent),
      enginePath_(std::move(enginePath)),
      engineArguments_(std::move(engineArguments)),
      output_(std::move(output)) {
  connect(output_.get(), &SpeechOutput::streamStarted, this, &SpeechChannel::streamStarted);
  connect(output_.get(), &SpeechOutput::wordReached, this, &SpeechChannel::word);
  connect(output_.get(), &SpeechOutput::streamEnded, this, [this](int stream) {
    emit streamEnded(stream);
    checkIdle();
  });
  connect(output_.get(), &SpeechOutput::progressed, this, [this] { guarded([this] { grantCredit(); }); });
  connect(output_.get(), &SpeechOutput::failed, this, [this](const QString& message) {
    fail(output_->failureReason(), message);
    guarded([this] { dropRequests(); });
  });
  hangTimer_.setInterval(500);
  connect(&hangTimer_, &QTimer::timeout, this, [this] { guarded([this] { checkHang(); }); });
}

SpeechChannel::~SpeechChannel() {
  output_->disconnect(this);
  engine_.reset();
}

// The engine, started when there is none; it may still be starting. Null
// when it failed to start at once (reported through failed()).
EngineProcess* SpeechChannel::ensureEngine() {
  if (!engine_) {
    engine_ = std::make_unique<EngineProcess>(enginePath_(), engineArguments_ ? engineArguments_() : QStringList());
    creditOutstanding_ = 0;
    EngineProcess* engine = engine_.get();
    connect(engine, &EngineProcess::ready, this, [this] {
      listing_ = false;
      emit voicesListed(engine_->voices());
      guarded([this] { pump(); });
    });
    connect(engine, &EngineProcess::frameReceived, this, &SpeechChannel::onFrame);
    connect(engine, &EngineProcess::failed, this, [this](const QString& message) {
      // Requests waiting for an engine that cannot start fail with it; an
      // engine that dies while idle is simply replaced by the next request.
      const bool starting = engine_ && !engine_->isReady();
      const bool requestsLost = starting && !queue_.empty();
      const bool requestLost = inHand_ && !inHandCancelled_;
      if (starting) queue_.clear();
      guarded([this] { dropEngine(); });
      const bool listingLost = starting && std::exchange(listing_, false);
      if (requestsLost) fail(SpeechError::EngineStart, message);
      else if (requestLost) fail(SpeechError::Engine, message);
      else if (listingLost) emit listingFailed(message);
    });
    engine->start(limits_.engineStartMs, limits_.voiceListMs);
  }
  return engine_.get();
}

void SpeechChannel::setLimits(const SpeechLimits& limits) {
  limits_ = limits;
  // The check looks often enough to catch a hang within a tenth of the limit.
  hangTimer_.setInterval(std::clamp(limits.hangMs / 10, 10, 500));
  output_->setLimits(limits);
}

void SpeechChannel::listVoices() {
  // Set first: an engine that cannot be spawned at all fails inside
  // ensureEngine().
  listing_ = true;
  const EngineProcess* engine = ensureEngine();
  if (!engine || !engine->isReady()) return;  // ready() or the failure tells
  listing_ = false;
  // Later, as it would come from a starting engine: the caller is not in
  // the middle of its own call when it hears.
  QTimer::singleShot(0, this, [this] {
    if (engine_ && engine_->isReady()) emit voicesListed(engine_->voices());
  });
}

void SpeechChannel::enqueue(SpeechRequest request) {
  if (queue_.size() >= kMaxWaiting) {
    throw SpeechFailure(SpeechError::Request,
                        tr("已有 %1 段文字在等待朗读，不能再排队了。请等前面的朗读结束，或先停止朗读。").arg(kMaxWaiting));
  }
  output_->prepare(request);
  failure_.reset();  // a failure belongs to the requests it ended, not to this one
  queue_.push_back(std::move(request));
  pump();
}

void SpeechChannel::purge() {
  failure_.reset();
  dropRequests();
}

void SpeechChannel::dropRequests() {
  queue_.clear();
  if (inHand_ && !inHandCancelled_) {
    inHandCancelled_ = true;
    if (engine_) engine_->send(EngineProtocol::encode(EngineProtocol::CancelRequest{static_cast<std::uint32_t>(inHand_->stream)}));
  }
  output_->clear();
  updateLoading();
  checkIdle();
}

bool SpeechChannel::isBusy() const { return inHand_ || !queue_.empty() || output_->isBusy(); }

void SpeechChannel::setPaused(bool paused) { output_->setPaused(paused); }

void SpeechChannel::setGain(int percent) { output_->setGain(percent); }

std::optional<QString> SpeechChannel::takeFailure() { return std::exchange(failure_, std::nullopt); }

// Sends the next request when the engine is free.
void SpeechChannel::pump() {
  while (!inHand_ && !queue_.empty()) {
    const EngineProcess* engine = ensureEngine();
    if (!engine || !engine->isReady()) return;  // ready() pumps again; a failure has cleared the queue
    inHand_ = std::move(queue_.front());
    queue_.pop_front();
    inHandCancelled_ = false;
    inHandBegun_ = false;
    inHandLoading_ = false;
    const auto& voices = engine_->voices();
    const auto voice = static_cast<std::size_t>(inHand_->voice);
    inHandRate_ = voice < voices.size() && voices[voice].sampleRate > 0 ? static_cast<int>(voices[voice].sampleRate) : 22050;
    pieceStart_ = pieceEnd_ = 0;
    samplesBefore_ = pieceSamples_ = 0;
    sendNextPiece();
  }
}

bool SpeechChannel::sendNextPiece() {
  const QString& text = inHand_->text;
  const qsizetype start = pieceEnd_;
  const qsizetype end = pieces_.pieceEnd(text, start);
  try {
    sendTextBefore(start);
    engine_->send(EngineProtocol::encodeSpeak(static_cast<std::uint32_t>(inHand_->stream),
                                              static_cast<std::uint32_t>(inHand_->voice), inHand_->rate,
                                              unitsOf(text, start, end - start)));
  } catch (const std::exception& e) {
    // Nothing of this piece reached the engine: the request ends here, what
    // was written or is playing of it is closed as it stands, and the queue
    // goes on.
    if (inHandBegun_) output_->endStream();
    inHand_.reset();
    hangTimer_.stop();
    fail(SpeechError::Request, QString::fromUtf8(e.what()));
    return false;
  }
  pieceStart_ = start;
  pieceEnd_ = end;
  samplesBefore_ += pieceSamples_;
  pieceSamples_ = 0;
  sinceLastFrame_.start();
  hangTimer_.start();
  grantCredit();
  return true;
}

// What the engine learns names from before the piece starting at `start`:
// the document's text before the request with its first piece, then the
// piece before (the engine goes on from what it learned for that one).
void SpeechChannel::sendTextBefore(qsizetype start) {
  if (start > 0) {
    engine_->send(EngineProtocol::encodeContext(true, unitsOf(inHand_->text, pieceStart_, start - pieceStart_)));
    return;
  }
  const QString& before = inHand_->textBefore;
  const qsizetype kept = std::min<qsizetype>(before.size(), qsizetype(EngineProtocol::kMaxContextUnits));
  for (qsizetype from = before.size() - kept; from < before.size();) {
    const qsizetype length = std::min<qsizetype>(before.size() - from, qsizetype(EngineProtocol::kMaxTextUnits));
    engine_->send(EngineProtocol::encodeContext(from != before.size() - kept, unitsOf(before, from, length)));
    from += length;
  }
  inHand_->textBefore = QString();  // sent: the engine holds what it learned
}

void SpeechChannel::grantCredit() {
  if (!engine_ || !inHand_ || inHandCancelled_) return;
  const std::int64_t grant = output_->room(inHandRate_) - creditOutstanding_;
  if (grant < kMinGrantBytes) return;
  const auto bytes = static_cast<std::uint32_t>(std::min<std::int64_t>(grant, EngineProtocol::kMaxFrameSize / 2));
  if (creditOutstanding_ <= 0) sinceLastFrame_.start();  // the engine had nothing to do until now
  creditOutstanding_ += bytes;
  engine_->send(EngineProtocol::encode(EngineProtocol::CreditGrant{bytes}));
}

void SpeechChannel::onFrame(const Frame& frame) {
  sinceLastFrame_.start();
  try {
    const EngineProtocol::ToProgram message = EngineProtocol::decodeToProgram(frame);
    if (std::holds_alternative<EngineProtocol::HelloMessage>(message)) throw EngineProtocol::ProtocolError("引擎第二次发来了问候帧");
    if (const auto* audio = std::get_if<EngineProtocol::AudioChunk>(&message)) {
      creditOutstanding_ -= static_cast<std::int64_t>(audio->samples.size());
    }
    // Frames of a cancelled request, or of none we know, are dropped.
    const auto request = static_cast<int>(EngineProtocol::requestOf(message));
    const bool current = inHand_ && inHand_->stream == request;
    if (!current) return;
    if (std::holds_alternative<EngineProtocol::BeginMessage>(message)) {
      if (inHandCancelled_ || inHandBegun_) return;  // a later piece goes on the same stream
      inHandBegun_ = true;
      output_->beginStream(*inHand_, inHandRate_);
    } else if (const auto* audio = std::get_if<EngineProtocol::AudioChunk>(&message)) {
      // Without samples it only says the engine is still at work (a model
      // loading): a frame for the hang check, nothing for the output.
      pieceSamples_ += audio->sampleCount();
      if (!inHandCancelled_ && inHandBegun_ && !audio->samples.empty()) onAudio(audio->samples);
      grantCredit();
    } else if (const auto* loading = std::get_if<EngineProtocol::LoadingMessage>(&message)) {
      inHandLoading_ = loading->stage == EngineProtocol::LoadingStage::Started;
    } else if (const auto* w = std::get_if<EngineProtocol::WordEvent>(&message)) {
      if (inHandCancelled_ || !inHandBegun_) return;
      output_->word(samplesBefore_ + w->sampleOffset, static_cast<int>(pieceStart_ + w->textPosition),
                    static_cast<int>(w->textLength));
    } else if (std::holds_alternative<EngineProtocol::DoneMessage>(message)) {
      if (!inHandCancelled_ && pieceEnd_ < inHand_->text.size()) {
        if (!sendNextPiece()) finishInHand();
        return;
      }
      if (!inHandCancelled_) {
        if (!inHandBegun_) output_->beginStream(*inHand_, inHandRate_);
        output_->endStream();
      }
      finishInHand();
    } else if (const auto* failed = std::get_if<EngineProtocol::FailedMessage>(&message)) {
      // Failed before finished: listeners learn of the failure before the
      // channel falls idle.
      const bool cancelled = inHandCancelled_;
      if (!cancelled && inHandBegun_) output_->endStream();
      if (!cancelled) fail(EngineFailureText::errorOf(failed->reason), EngineFailureText::of(*failed));
      // A synthesizer that failed may have damaged the engine's memory on the
      // way (espeak-ng does on some input): the next request gets a fresh
      // engine rather than one that may fail it later.
      inHand_.reset();
      guarded([this] { dropEngine(); });
      finishInHand();
    }
  } catch (const EngineProtocol::ProtocolError& e) {
    guarded([this] { dropEngine(); });
    fail(SpeechError::Engine, tr("语音引擎的输出无法识别（%1）").arg(QString::fromUtf8(e.what())));
  } catch (const std::exception& e) {
    // The output could not take the audio (disk full...).
    fail(output_->failureReason(), QString::fromUtf8(e.what()));
    guarded([this] { dropRequests(); });
  }
  updateLoading();
}

// The samples are converted and scaled to the request's volume by the
// output, on its own thread.
void SpeechChannel::onAudio(std::string_view bytes) { output_->write(bytes, inHand_->volume); }

void SpeechChannel::finishInHand() {
  inHand_.reset();
  inHandCancelled_ = false;
  hangTimer_.stop();
  updateLoading();
  pump();
  checkIdle();
}

void SpeechChannel::fail(SpeechError reason, const QString& message) {
  updateLoading();
  if (!failure_) failure_ = message;
  emit failed(reason, message);
  checkIdle();
}

template <typename Handler>
void SpeechChannel::guarded(Handler&& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& e) {
    // Whatever broke, the request in hand is lost; the queue goes on.
    inHand_.reset();
    hangTimer_.stop();
    fail(output_->failureReason(), QString::fromUtf8(e.what()));
  } catch (...) {
    inHand_.reset();
    hangTimer_.stop();
    fail(output_->failureReason(), QStringLiteral("未知错误"));
  }
}

// The engine is dead or broken: the request in hand fails with it, the rest of
// the queue goes on with a new engine.
void SpeechChannel::dropEngine() {
  if (engine_) {
    engine_->disconnect(this);
    engine_->kill();
    engine_.release()->deleteLater();
  }
  creditOutstanding_ = 0;
  hangTimer_.stop();
  if (inHand_) {
    if (!inHandCancelled_ && inHandBegun_) output_->endStream();
    inHand_.reset();
  }
  updateLoading();
  QTimer::singleShot(0, this, [this] { guarded([this] { pump(); }); });
}

void SpeechChannel::checkHang() {
  if (!engine_ || !inHand_ || creditOutstanding_ <= 0) return;
  if (sinceLastFrame_.elapsed() < limits_.hangMs) return;
  dropEngine();
  fail(SpeechError::Engine, tr("语音引擎无响应（%1 秒没有输出）").arg(QString::number(limits_.hangMs / 1000.0)));
}

void SpeechChannel::checkIdle() {
  if (!isBusy()) emit idle();
}

void SpeechChannel::updateLoading() {
  const int stream = inHand_ && !inHandCancelled_ && inHandLoading_ ? inHand_->stream : 0;
  if (stream == loadingStream_) return;
  if (loadingStream_ != 0) emit voiceLoaded(std::exchange(loadingStream_, 0));
  if (stream == 0) return;
  loadingStream_ = stream;
  QString name;
  if (engine_) {
    const auto& voices = engine_->voices();
    const auto voice = static_cast<std::size_t>(inHand_->voice);
    if (voice < voices.size()) name = QString::fromStdString(voices[voice].description);
  }
  emit voiceLoading(stream, name);
}

}  // namespace Vexlora
