/*
 * Passes speak requests from whoever pushes them to the thread that renders, and holds the audio
 * credit and cancel flag checked during rendering. One mutex guards all of it. takeNext makes a
 * request current until finishCurrent; credit carries over from one request to the next.
 */
#include "RequestQueue.h"

#include <algorithm>
#include <limits>
#include <unistd.h>

namespace Vexlora::Engine {

bool RequestQueue::push(EngineProtocol::SpeakRequest request) {
  {
    std::lock_guard lock(mutex_);
    if (queue_.size() >= kMaxWaiting) return false;
    queue_.push_back(std::move(request));
  }
  wake_.notify_all();
  return true;
}

bool RequestQueue::cancel(std::uint32_t request) {
  std::unique_lock lock(mutex_);
  if (current_ == request) {
    currentCancelled_ = true;
    // wakeOthers locks mutex_ itself, so still holding it here would deadlock.
    lock.unlock();
    wake_.notify_all();
    wakeOthers();
    // True is kept for a request removed while still waiting.
    return false;
  }
  const auto it = std::find_if(queue_.begin(), queue_.end(), [request](const auto& r) { return r.request == request; });
  if (it == queue_.end()) return false;
  queue_.erase(it);
  return true;
}

void RequestQueue::addCredit(std::uint32_t bytes) {
  {
    std::lock_guard lock(mutex_);
    credit_ += bytes;
  }
  wake_.notify_all();
  wakeOthers();
}

EngineProtocol::SpeakRequest RequestQueue::takeNext() {
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return !queue_.empty(); });
  EngineProtocol::SpeakRequest next = std::move(queue_.front());
  queue_.pop_front();
  current_ = next.request;
  currentCancelled_ = false;
  return next;
}

bool RequestQueue::cancelled() const {
  std::lock_guard lock(mutex_);
  return currentCancelled_;
}

bool RequestQueue::waitForCredit() {
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return credit_ > 0 || currentCancelled_; });
  // A cancel wins even when there is credit.
  return !currentCancelled_;
}

bool RequestQueue::hasCredit() const {
  std::lock_guard lock(mutex_);
  return credit_ > 0;
}

void RequestQueue::allowUnlimitedAudio() {
  std::lock_guard lock(mutex_);
  // Half the maximum leaves room for later addCredit calls without overflow.
  credit_ = std::numeric_limits<std::int64_t>::max() / 2;
}

void RequestQueue::setWakeFd(int fd) {
  std::lock_guard lock(mutex_);
  wakeFd_ = fd;
}

void RequestQueue::wakeOthers() {
  int fd;
  {
    std::lock_guard lock(mutex_);
    fd = wakeFd_;
  }
  if (fd < 0) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
}

void RequestQueue::spendCredit(std::int64_t bytes) {
  std::lock_guard lock(mutex_);
  // May go below zero: one byte of credit lets a 4096-byte chunk through, leaving -4095, and
  // hasCredit stays false until grants lift it above zero.
  credit_ -= bytes;
}

void RequestQueue::finishCurrent() {
  std::lock_guard lock(mutex_);
  current_.reset();
  currentCancelled_ = false;
}

}  // namespace Vexlora::Engine
