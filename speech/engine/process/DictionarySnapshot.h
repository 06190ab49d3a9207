// The user's pronunciation dictionary as every piece of one request reads it.
// A long request is rendered by helper processes, each reading the dictionary
// when a piece reaches it; were they to read the user's file, an edit saved
// in the middle of an export would give the later pieces another version
// than the earlier ones. So the engine copies the file before a request's
// first piece is handed out, and only then: the helpers read that copy
// (their VEXLORA_DICTIONARY), which stays the same until the request has
// ended. The copy is an anonymous file in memory (nothing is left on disk
// when the engine is killed) that helpers open through /proc; each new copy
// is a new file under the same name, so a helper that kept the previous one
// parsed sees the change at once. It is made again only when the user's file
// has changed.
#pragma once

#include <ctime>
#include <string>

namespace Vexlora::Engine {

class DictionarySnapshot {
 public:
  // source: the user's dictionary file (UserDictionary::defaultPath()).
  explicit DictionarySnapshot(std::string source);
  ~DictionarySnapshot();
  DictionarySnapshot(const DictionarySnapshot&) = delete;
  DictionarySnapshot& operator=(const DictionarySnapshot&) = delete;

  // The name helpers read the copy by; empty until update() has made one,
  // or when none could be made (the helpers then read the user's file).
  const std::string& path() const { return path_; }
  // Brings the copy up to date with the user's file. Called between
  // requests only. Never throws: a file that is missing or cannot be read
  // (said on stderr) gives an empty copy, no entries, as a reader of it would.
  void update();

 private:
  void replaceCopy(const std::string& content);

  std::string source_;
  int fd_ = -1;  // the copy; later copies take this number over
  std::string path_;
  bool seen_ = false;
  std::timespec modified_{};
  long long size_ = -1;
  unsigned long long inode_ = 0;
};

}  // namespace Vexlora::Engine
