// Writes whole frames to the program. Both engine threads write through one
// FrameWriter; a frame is never interleaved with another. When the program is
// gone (a write fails) the process ends at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

namespace Vexlora::Engine {

class FrameWriter {
 public:
  // With batchBytes, frames are kept until that many bytes wait, half a
  // second has passed (so that slow work still shows signs of life) or
  // flush(), and go out in one write: for a reader that needs no frame at
  // once, with far fewer system calls.
  explicit FrameWriter(int fd, std::size_t batchBytes = 0) : fd_(fd), batchBytes_(batchBytes) {}
  ~FrameWriter() = default;
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;

  // One frame, or several whole frames one after another.
  void write(const std::string& frames);
  void flush();
  int fd() const { return fd_; }

 private:
  void writeAll(const char* data, std::size_t size);

  int fd_;
  std::size_t batchBytes_;
  std::string batch_;
  std::chrono::steady_clock::time_point lastWrite_ = std::chrono::steady_clock::now();
  std::mutex mutex_;
};

}  // namespace Vexlora::Engine
