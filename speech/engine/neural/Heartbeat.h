// Calls a function at a fixed interval on a thread of its own for as long as
// it lives. Loading a large neural model takes longer than the program waits
// for an engine that says nothing: while the model loads, the heartbeat
// tells the program that the request is still being worked on.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace Vexlora::Engine {

class Heartbeat {
 public:
  // beat must be safe to call from another thread. The first beat comes
  // after one interval.
  Heartbeat(std::chrono::milliseconds interval, std::function<void()> beat);
  // Returns once the thread has ended: no beat comes after it.
  ~Heartbeat();
  Heartbeat(const Heartbeat&) = delete;
  Heartbeat& operator=(const Heartbeat&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace Vexlora::Engine
