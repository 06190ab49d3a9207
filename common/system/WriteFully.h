// Writes a whole buffer to a descriptor, as many write() calls as it takes:
// pipes and files take less than asked at times, and a signal may interrupt
// a write. Used wherever frames or audio go to a descriptor, in the program
// and in the engine.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace Vexlora {

// The bytes written: all of them, or fewer when a write failed, with the
// reason in *error (errno; ENOSPC when the descriptor took nothing).
inline std::size_t writeFully(int fd, const void* data, std::size_t size, int* error) {
  const auto* p = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (error) *error = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace Vexlora
