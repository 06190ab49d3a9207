// A queue of speech requests with its own engine process and its own output.
// The engine gets the next request as soon as it is free, so the following
// request renders while the previous one still plays; the engine may only
// send as much audio as the output has room for (credit).
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "EngineProtocol.h"
#include "SpeechRequest.h"

namespace Vexlora {

class EngineProcess;
class SpeechOutput;

class SpeechChannel : public QObject {
  Q_OBJECT
 public:
  // enginePath is asked each time an engine is started. The channel owns output.
  SpeechChannel(std::function<QString()> enginePath, std::unique_ptr<SpeechOutput> output, QObject* parent = nullptr);
  ~SpeechChannel() override;

  // The running engine, started when there is none. Throws when it cannot start.
  EngineProcess& engine();
  SpeechOutput& output() const { return *output_; }

  // Queues request behind the others. Throws when the output cannot take it.
  void enqueue(SpeechRequest request);
  // Cancels the request being rendered, drops the queue and everything the
  // output still holds.
  void purge();
  bool isBusy() const;
  // The first failure since the last call, if any.
  std::optional<QString> takeFailure();

  // Limits, changeable for tests.
  void setHangTimeout(int ms) { hangTimeoutMs_ = ms; }

 signals:
  void streamStarted(int streamNumber);
  void streamEnded(int streamNumber);
  void word(int streamNumber, int position, int length);
  void failed(const QString& message);
  // Nothing is left queued, rendering or playing.
  void idle();

 private:
  void pump();
  void grantCredit();
  void onFrame(const EngineProtocol::Frame& frame);
  void onAudio(std::string_view samples);
  void finishInHand();
  void fail(const QString& message);
  void dropEngine();
  void checkHang();
  void checkIdle();

  std::function<QString()> enginePath_;
  std::unique_ptr<SpeechOutput> output_;
  std::unique_ptr<EngineProcess> engine_;
  std::deque<SpeechRequest> queue_;
  std::optional<SpeechRequest> inHand_;  // sent to the engine, not finished yet
  bool inHandCancelled_ = false;
  bool inHandBegun_ = false;
  int inHandRate_ = 22050;
  std::int64_t creditOutstanding_ = 0;
  QElapsedTimer sinceLastFrame_;
  QTimer hangTimer_;
  int hangTimeoutMs_ = 10000;
  std::optional<QString> failure_;
};

}  // namespace Vexlora
