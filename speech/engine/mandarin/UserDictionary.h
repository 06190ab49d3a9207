// The pronunciation dictionary the user owns: a plain UTF-8 file with one
// "词<TAB>ci2" line per entry and # comments. Its entries win over every
// other reading. The file is looked at again before each text is read, so a
// change is heard at the next request without a restart; a line that cannot
// be used is reported with its number and skipped, the rest still works.
#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PhraseDictionary.h"

namespace Vexlora::Engine {

struct DictionaryProblem {
  int line = 0;  // 0: the file as a whole
  std::string message;
  bool operator==(const DictionaryProblem&) const = default;
};

// The entries of a dictionary file's text, and what was wrong with it.
struct ParsedDictionary {
  std::string lines;  // the usable entries as "word<TAB>syllables\n", what PhraseDictionary reads
  std::vector<DictionaryProblem> problems;
};
// At most kMaxReportedProblems problems are listed one by one, then one that
// counts the rest. A word given twice keeps its first reading.
inline constexpr std::size_t kMaxReportedProblems = 100;
ParsedDictionary parseUserDictionary(std::string_view content);

class UserDictionary {
 public:
  // Files larger than this are read up to it (and said so).
  static constexpr std::size_t kMaxBytes = 4 << 20;

  // VEXLORA_DICTIONARY when set, else $XDG_CONFIG_HOME/vexlora/pronunciations.txt
  // (~/.config/vexlora/pronunciations.txt).
  static std::string defaultPath();
  // The text of a new dictionary file: how to write entries, all commented out.
  static std::string exampleText();
  // Writes exampleText() to path (creating its folder) when no file is
  // there; returns false when it could not be written.
  static bool createIfMissing(const std::string& path);

  explicit UserDictionary(std::string path) : path_(std::move(path)) {}

  // The entries as they are in the file now (read again when the file
  // changed), or nullptr when there is no file or no usable entry. When
  // fresh is given it tells whether the file was read this time.
  const PhraseDictionary* current(bool* fresh = nullptr);
  // What was wrong with the file when it was last read.
  const std::vector<DictionaryProblem>& problems() const { return problems_; }
  const std::string& path() const { return path_; }

  // Problems as lines for a terminal: "FILE:LINE: message\n".
  std::string describeProblems() const;

 private:
  // The entries' text and the dictionary pointing into it, made in place.
  struct Loaded {
    explicit Loaded(std::string text) : lines(std::move(text)), dictionary(lines) {}
    std::string lines;
    PhraseDictionary dictionary;
  };
  std::string path_;
  std::unique_ptr<Loaded> loaded_;
  std::vector<DictionaryProblem> problems_;
  bool seen_ = false;
  std::timespec modified_{};
  long long size_ = -1;
  unsigned long long inode_ = 0;
};

}  // namespace Vexlora::Engine
