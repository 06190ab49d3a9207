// The link between an import running on a worker thread and the window that
// waits for it: the worker reports how far it got and asks, between pieces of
// work, whether the user pressed 取消; the window can cancel from its own
// thread at any time.
#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <stdexcept>

namespace Vexlora {

// Thrown by ImportControl::check once the import was cancelled; the window
// treats it as the user's choice, not as a failure to report.
class ImportCancelled : public std::runtime_error {
 public:
  ImportCancelled() : std::runtime_error("已取消导入") {}
};

class ImportControl {
 public:
  // `progress` gets 0..100 on the worker's thread; it may be empty.
  explicit ImportControl(std::function<void(int)> progress = {}) : progress_(std::move(progress)) {}

  void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
  bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
  // Throws ImportCancelled after cancel().
  void check() const;
  // Reports `done` of `total` as a percentage (only when it changed), then check().
  void advance(qint64 done, qint64 total);

 private:
  std::function<void(int)> progress_;
  std::atomic<bool> cancelled_{false};
  int lastPercent_ = -1;
};

}  // namespace Vexlora
