/*
 * Gathers frames under one lock and passes them on in batches, or at once when no batch size is
 * set; a failed write ends the process.
 */
#include "FrameWriter.h"

#include "WriteFully.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace Vexlora::Engine {

void FrameWriter::write(const std::string& frames) {
  std::lock_guard lock(mutex_);
  if (batchBytes_ == 0) return writeAll(frames.data(), frames.size());
  batch_ += frames;
  const auto now = std::chrono::steady_clock::now();
  if (batch_.size() >= batchBytes_ || now - lastWrite_ > std::chrono::milliseconds(500)) {
    writeAll(batch_.data(), batch_.size());
    batch_.clear();
    lastWrite_ = now;
  }
}

void FrameWriter::flush() {
  std::lock_guard lock(mutex_);
  writeAll(batch_.data(), batch_.size());
  batch_.clear();
}

// Both callers hold mutex_ here. _exit skips destructors and exit handlers, which could otherwise
// run while another thread still works.
void FrameWriter::writeAll(const char* data, std::size_t size) {
  int error = 0;
  if (writeFully(fd_, data, size, &error) < size) {
    std::fprintf(stderr, "vexlora-engine: output closed (%s), exiting\n", std::strerror(error));
    ::_exit(1);
  }
}

}  // namespace Vexlora::Engine
