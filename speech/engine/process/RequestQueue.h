// State shared between the reader thread (requests, cancels and credit from
// the program) and the synthesis thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "EngineProtocol.h"

namespace Vexlora::Engine {

class RequestQueue {
 public:
  // Requests waiting behind the current one. The program sends a request
  // and waits for its end; a few more in hand cover a new one sent right
  // after a cancel. Every frame can hold megabytes of text: beyond this the
  // queue would only grow the process without bound.
  static constexpr std::size_t kMaxWaiting = EngineProtocol::kMaxWaitingRequests;

  // Queues a request; false (and nothing queued) when kMaxWaiting already wait.
  bool push(EngineProtocol::SpeakRequest request);
  // Stops the current request, or drops a queued one. Returns true when a
  // queued request was dropped (its Done is then the caller's to send).
  bool cancel(std::uint32_t request);
  void addCredit(std::uint32_t bytes);

  // Blocks until a request is queued and makes it the current one.
  EngineProtocol::SpeakRequest takeNext();
  // Whether the current request was cancelled.
  bool cancelled() const;
  // Blocks until there is credit to send audio; false when cancelled first.
  bool waitForCredit();
  // Whether audio may be sent now (without waiting).
  bool hasCredit() const;
  void spendCredit(std::int64_t bytes);
  // For a request whose reader is paced otherwise (a helper's piece, held
  // back by its pipe): audio never waits for credit.
  void allowUnlimitedAudio();
  // An eventfd made readable whenever credit comes or the current request
  // is cancelled, for a thread that waits on other descriptors too.
  void setWakeFd(int fd);
  void finishCurrent();

 private:
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<EngineProtocol::SpeakRequest> queue_;
  std::optional<std::uint32_t> current_;
  bool currentCancelled_ = false;
  std::int64_t credit_ = 0;
  int wakeFd_ = -1;

  void wakeOthers();
};

}  // namespace Vexlora::Engine
