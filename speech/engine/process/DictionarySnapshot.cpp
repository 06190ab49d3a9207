#include "DictionarySnapshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "UserDictionary.h"
#include "UserDictionaryFile.h"
#include "WriteFully.h"

namespace Vexlora::Engine {

namespace {

// A folder only this user can enter: the runtime folder when there is one
// (emptied at logout), else the temporary folder.
std::string makePrivateFolder() {
  const char* base = std::getenv("XDG_RUNTIME_DIR");
  if (!base || !*base) base = std::getenv("TMPDIR");
  if (!base || !*base) base = "/tmp";
  std::string pattern = std::string(base) + "/vexlora-dictionary-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data())) return {};
  return name.data();
}

}  // namespace

DictionarySnapshot::DictionarySnapshot(std::string source) : source_(std::move(source)) {
  folder_ = makePrivateFolder();
  if (folder_.empty()) {
    std::perror("vexlora-engine: no private folder for the dictionary's copy; helpers read the file itself");
    return;
  }
  path_ = folder_ + "/pronunciations.txt";
}

DictionarySnapshot::~DictionarySnapshot() {
  if (folder_.empty()) return;
  ::unlink(path_.c_str());
  ::rmdir(folder_.c_str());
}

void DictionarySnapshot::update() {
  if (path_.empty()) return;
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

// A new file renamed over the old: a helper never reads half a copy, and the
// new file's time (a counter) differs from every earlier copy's.
void DictionarySnapshot::replaceCopy(const std::string& content) {
  const std::string temporary = path_ + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  bool written = fd >= 0 && writeFully(fd, content.data(), content.size(), nullptr) == content.size();
  if (written) {
    ++version_;
    const timespec times[2] = {{version_, 0}, {version_, 0}};
    written = ::futimens(fd, times) == 0;
  }
  if (fd >= 0 && ::close(fd) != 0) written = false;
  if (!written || ::rename(temporary.c_str(), path_.c_str()) != 0) {
    std::perror("vexlora-engine: cannot copy the pronunciation dictionary for the helpers");
    ::unlink(temporary.c_str());
    removeCopy();
    return;
  }
  present_ = true;
}

void DictionarySnapshot::removeCopy() {
  if (!present_) return;
  ::unlink(path_.c_str());
  present_ = false;
}

}  // namespace Vexlora::Engine
