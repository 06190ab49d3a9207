#include "FrameWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace Vexlora::Engine {

void FrameWriter::write(const std::string& frame) {
  std::lock_guard lock(mutex_);
  std::size_t done = 0;
  while (done < frame.size()) {
    const ssize_t n = ::write(fd_, frame.data() + done, frame.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::fprintf(stderr, "vexlora-engine: output closed (%s), exiting\n", std::strerror(errno));
      ::_exit(1);
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace Vexlora::Engine
