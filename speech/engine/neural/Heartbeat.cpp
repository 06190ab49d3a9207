/*
 * Runs a timed wait on a worker thread that the destructor wakes and joins; mutex_ guards
 * stopping_.
 */
#include "Heartbeat.h"

namespace Vexlora::Engine {

Heartbeat::Heartbeat(std::chrono::milliseconds interval, std::function<void()> beat)
    : thread_([this, interval, beat = std::move(beat)] {
        std::unique_lock lock(mutex_);
        while (!stop_.wait_for(lock, interval, [this] { return stopping_; })) {
          // Unlocked during the beat, so the destructor can set stopping_ meanwhile.
          lock.unlock();
          beat();
          lock.lock();
        }
      }) {}

Heartbeat::~Heartbeat() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_one();
  thread_.join();
}

}  // namespace Vexlora::Engine
