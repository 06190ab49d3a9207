// A queue of speech requests with its own engine process and its own output.
// The engine gets the next request as soon as it is free, so the following
// request renders while the previous one still plays; the engine may only
// send as much audio as the output has room for (credit). A text longer than
// a piece (RequestPieces.h) goes to the engine piece by piece under the
// request's number; the output and the listeners see one request, its words
// at positions in the whole text.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "EngineProtocol.h"
#include "RequestPieces.h"
#include "SpeechLimits.h"
#include "SpeechRequest.h"
#include "SpeechState.h"

namespace Vexlora {

class EngineProcess;
class SpeechOutput;

class SpeechChannel : public QObject {
  Q_OBJECT
 public:
  // enginePath (and engineArguments, when given) are asked each time an
  // engine is started. The channel owns output.
  SpeechChannel(std::function<QString()> enginePath, std::unique_ptr<SpeechOutput> output,
                std::function<QStringList()> engineArguments = {}, QObject* parent = nullptr);
  ~SpeechChannel() override;

  // Starts the engine when there is none and returns at once: voicesListed
  // follows when it has named its voices (queued, when it has already), or
  // listingFailed when it cannot start and no request fails with it.
  void listVoices();

  // Requests that may wait behind the one the engine has, as many as the
  // engine itself lets wait: each holds its whole text, so a key held down
  // would otherwise grow the program without bound.
  static constexpr std::size_t kMaxWaiting = EngineProtocol::kMaxWaitingRequests;

  // Queues request behind the others. Throws when the output cannot take it,
  // or when kMaxWaiting requests wait already (nothing is queued then).
  void enqueue(SpeechRequest request);
  // Cancels the request being rendered, drops the queue and everything the
  // output still holds.
  void purge();
  bool isBusy() const;
  // Holds or releases what the output plays (the sound device); queued
  // requests still go to the engine, which waits for credit.
  void setPaused(bool paused);
  // Scales the audio handed to the output from now on (0..100), on top of
  // each request's volume: a fade that reaches the requests under way.
  void setGain(int percent);
  // The first failure of the requests queued since the last enqueue() or
  // purge(), if any; taking it clears it.
  std::optional<QString> takeFailure();

  // For engines started from now on, for the hang check and for the
  // output.
  void setLimits(const SpeechLimits& limits);
  void setPieces(RequestPieces pieces) { pieces_ = pieces; }

 signals:
  void streamStarted(int streamNumber);
  void streamEnded(int streamNumber);
  void word(int streamNumber, int position, int length);
  // A request failed; emitted from inside the channel's handlers, so
  // listeners must not run a nested event loop directly.
  void failed(Vexlora::SpeechError reason, const QString& message);
  // Nothing is left queued, rendering or playing.
  void idle();
  // The engine loads the model of the request's voice (seconds, the first
  // time the voice is used): voiceLoading with the voice's description, and
  // voiceLoaded once it is loaded, or the request ended or was cancelled
  // before.
  void voiceLoading(int streamNumber, const QString& voiceName);
  void voiceLoaded(int streamNumber);
  // Every engine of the channel names its voices once it has started.
  void voicesListed(const std::vector<Vexlora::EngineProtocol::VoiceInfo>& voices);
  void listingFailed(const QString& message);

 private:
  EngineProcess* ensureEngine();
  void pump();
  // Sends the engine the piece of the request in hand that follows the one
  // it had. A piece that cannot be sent fails the request and the queue goes
  // on: false then.
  bool sendNextPiece();
  void sendTextBefore(qsizetype start);
  void grantCredit();
  void onFrame(const EngineProtocol::Frame& frame);
  void onAudio(std::string_view samples);
  void finishInHand();
  // What purge() does, keeping the failure already recorded.
  void dropRequests();
  void fail(SpeechError reason, const QString& message);
  // Runs a handler of the channel; whatever it throws fails the request in
  // hand instead of escaping into the event loop.
  template <typename Handler>
  void guarded(Handler&& handler) noexcept;
  void dropEngine();
  void checkHang();
  void checkIdle();
  // Tells the listeners whether the request in hand waits for its model.
  void updateLoading();

  std::function<QString()> enginePath_;
  std::function<QStringList()> engineArguments_;
  std::unique_ptr<SpeechOutput> output_;
  std::unique_ptr<EngineProcess> engine_;
  std::deque<SpeechRequest> queue_;
  std::optional<SpeechRequest> inHand_;  // sent to the engine, not finished yet
  bool inHandCancelled_ = false;
  bool inHandBegun_ = false;
  bool inHandLoading_ = false;  // the engine said it is loading its model
  int loadingStream_ = 0;       // the stream listeners were told is loading
  int inHandRate_ = 22050;
  // The piece of the request's text the engine has, and the samples of the
  // pieces before it: the engine counts words and samples from the start of
  // its piece.
  RequestPieces pieces_;
  qsizetype pieceStart_ = 0;
  qsizetype pieceEnd_ = 0;
  std::uint64_t samplesBefore_ = 0;
  std::uint64_t pieceSamples_ = 0;
  std::int64_t creditOutstanding_ = 0;
  QElapsedTimer sinceLastFrame_;
  QTimer hangTimer_;
  SpeechLimits limits_;
  bool listing_ = false;  // listVoices() waits for an engine's start
  std::optional<QString> failure_;
};

}  // namespace Vexlora
