// Writes whole frames to the program. Both engine threads write through one
// FrameWriter; a frame is never interleaved with another. When the program is
// gone (a write fails) the process ends at once.
#pragma once

#include <mutex>
#include <string>

namespace Vexlora::Engine {

class FrameWriter {
 public:
  explicit FrameWriter(int fd) : fd_(fd) {}
  void write(const std::string& frame);

 private:
  int fd_;
  std::mutex mutex_;
};

}  // namespace Vexlora::Engine
