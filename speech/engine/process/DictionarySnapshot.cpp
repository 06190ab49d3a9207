#include "DictionarySnapshot.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "UserDictionary.h"
#include "UserDictionaryFile.h"
#include "WriteFully.h"

namespace Vexlora::Engine {

DictionarySnapshot::DictionarySnapshot(std::string source) : source_(std::move(source)) {}

DictionarySnapshot::~DictionarySnapshot() {
  if (fd_ >= 0) ::close(fd_);
}

void DictionarySnapshot::update() {
  struct stat info {};
  // No file: an empty copy, which the helpers read as no entries without
  // a complaint each (the file is optional).
  if (source_.empty() || ::stat(source_.c_str(), &info) != 0) {
    if (!seen_ || size_ != -1) replaceCopy({});
    seen_ = true;
    size_ = -1;
    return;
  }
  if (seen_ && info.st_mtim.tv_sec == modified_.tv_sec && info.st_mtim.tv_nsec == modified_.tv_nsec &&
      info.st_size == size_ && info.st_ino == inode_) {
    return;
  }
  seen_ = true;
  modified_ = info.st_mtim;
  size_ = info.st_size;
  inode_ = info.st_ino;
  try {
    // One byte beyond the cap: the helpers' reader then says the file was cut.
    replaceCopy(UserDictionaryFile::readRegularFile(source_, UserDictionary::kMaxBytes + 1));
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "vexlora-engine: %s: %s\n", source_.c_str(), e.what());
    replaceCopy({});
  }
}

// A new anonymous file put in the place of the old one's descriptor: the
// helpers' name for it stays, the file behind it (and its inode) is new, and
// a helper never reads half a copy.
void DictionarySnapshot::replaceCopy(const std::string& content) {
  const int fd = ::memfd_create("vexlora-dictionary", MFD_CLOEXEC);
  if (fd < 0 || writeFully(fd, content.data(), content.size(), nullptr) != content.size() ||
      (fd_ >= 0 && ::dup3(fd, fd_, O_CLOEXEC) < 0)) {
    std::perror("vexlora-engine: cannot copy the pronunciation dictionary for the helpers");
    if (fd >= 0) ::close(fd);
    return;
  }
  if (fd_ < 0) {
    fd_ = fd;
    path_ = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd_);
  } else {
    ::close(fd);
  }
}

}  // namespace Vexlora::Engine
