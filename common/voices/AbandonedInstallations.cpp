/*
 * Tells a leftover folder from one in use by trying for the same exclusive flock a running
 * installation holds, and deletes a folder only while holding that lock.
 */
#include "AbandonedInstallations.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace Vexlora::Engine {

namespace fs = std::filesystem;

int lockInstallationFolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  // LOCK_NB fails at once instead of waiting; the lock belongs to this open, so a second open in
  // the same process is refused too.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int removeAbandonedInstallations(const std::string& voicesFolder) {
  int removed = 0;
  std::error_code ec;
  // With ec given, a voices folder that cannot be opened yields no entries and the result is 0.
  for (const fs::directory_entry& e : fs::directory_iterator(voicesFolder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(kInstallingPrefix, 0) != 0 || !e.is_directory(ec) || e.is_symlink(ec)) continue;
    // Held while we look: an installation under way in another process.
    const int lock = lockInstallationFolder(e.path().string());
    if (lock < 0) continue;
    fs::remove_all(e.path(), ec);
    ::close(lock);
    if (ec) {
      std::fprintf(stderr, "vexlora: cannot remove the unfinished installation %s\n", e.path().c_str());
    } else {
      ++removed;
    }
  }
  return removed;
}

}  // namespace Vexlora::Engine
