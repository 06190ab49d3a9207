/*
 * Loads the user's pronunciation file, checks it line by line and keeps the usable entries as a
 * PhraseDictionary. current() looks at the file's status on each call and reads it again only when
 * that has changed. parseUserDictionary then rewrites the good lines in the strict form
 * PhraseDictionary expects and lists what is wrong with the others. Those problems stay in
 * problems_ until the next load, for describeProblems to print.
 */
#include "UserDictionary.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "LexiconData.h"
#include "PreparedText.h"
#include "UserDictionaryFile.h"
#include "WordSegmenter.h"

namespace Vexlora::Engine {

namespace {

const std::unordered_set<std::string_view>& pinyinSyllables() {
  static const std::unordered_set<std::string_view> syllables = [] {
    std::unordered_set<std::string_view> set;
    for (const std::string_view s : splitAtSpaces(kPinyinSyllables)) set.insert(s);
    return set;
  }();
  return syllables;
}

// "zhong4", "lv4", "lü4", "de" (neutral) → "zhong4", "lv4", "lv4", "de5";
// empty when it is no pinyin syllable.
std::string normalizedSyllable(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s.substr(i, 2) == "\xC3\xBC" || s.substr(i, 2) == "\xC3\x9C") {  // ü Ü
      out += 'v';
      // Both letters take two bytes in UTF-8; this skips the second one.
      ++i;
    } else if (s[i] >= 'A' && s[i] <= 'Z') {
      out += static_cast<char>(s[i] - 'A' + 'a');
    } else {
      out += s[i];
    }
  }
  if (out.empty()) return {};
  const char last = out.back();
  // Only 0 to 5 count as tones: "ma7" becomes "ma75", and the syllable looked up is then "ma7",
  // digit included.
  if (last >= '0' && last <= '5') {
    out.back() = last == '0' ? '5' : last;
  } else {
    out += '5';
  }
  const std::string_view base(out.data(), out.size() - 1);
  return pinyinSyllables().count(base) ? out : std::string();
}

}  // namespace

// A piece of a line as a message shows it: no control characters (a NUL
// would end the report where it is printed), at most 40 bytes of whole
// characters.
std::string shownPiece(std::string_view piece) {
  std::string out;
  for (const char c : piece) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  if (out.size() > 40) {
    // If byte 40 lies inside a character, the cut moves back to that character's first byte.
    // Fourteen three-byte characters make 42 bytes; the last starts at 39, so thirteen are kept.
    std::size_t cut = 40;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out = out.substr(0, cut) + "…";
  }
  return out;
}

// A line is dropped at the first check it fails, so it adds at most one problem. The order
// matters: later checks count on a decoded, non-empty word.
ParsedDictionary parseUserDictionary(std::string_view content) {
  ParsedDictionary parsed;
  std::unordered_map<std::string_view, int> words;  // word → the line it was first given on
  std::size_t unlisted = 0;
  if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);  // a byte order mark from some editors
  int number = 0;
  while (!content.empty()) {
    // Without a final newline find gives npos, and min turns that into the rest of the content.
    const std::size_t end = std::min(content.find('\n'), content.size());
    std::string_view line = content.substr(0, end);
    content.remove_prefix(std::min(end + 1, content.size()));
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    // Reports stay readable and small whatever the file holds: the first
    // ones in full, then how many more there are.
    auto problem = [&](std::string message) {
      if (parsed.problems.size() < kMaxReportedProblems) {
        parsed.problems.push_back({number, std::move(message)});
      } else {
        ++unlisted;
      }
    };

    const std::u32string decoded = decodeUtf8(line);
    // A replacement character that appears only after decoding marks broken bytes; one the user
    // really wrote passes this check.
    if (decoded.find(0xFFFD) != std::u32string::npos && line.find("\xEF\xBF\xBD") == std::string_view::npos) {
      problem("不是有效的 UTF-8 文本");
      continue;
    }
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
      problem("缺少制表符：应为“词<TAB>拼音”，例如“重庆<TAB>chong2 qing4”");
      continue;
    }
    std::string_view word = line.substr(0, tab);
    while (!word.empty() && word.front() == ' ') word.remove_prefix(1);
    while (!word.empty() && word.back() == ' ') word.remove_suffix(1);
    const std::u32string characters = decodeUtf8(word);
    if (characters.empty()) {
      problem("词为空");
      continue;
    }
    if (characters.size() > 32) {
      problem("词太长（最多 32 个字）");
      continue;
    }
    bool allHan = true;
    for (const char32_t c : characters) allHan = allHan && isHanCharacter(c);
    if (!allHan) {
      problem("词里只能有汉字");
      continue;
    }
    const std::vector<std::string_view> syllables = splitAtSpaces(line.substr(tab + 1));
    if (syllables.empty()) {
      problem("读音为空");
      continue;
    }
    std::string reading;
    std::string bad;
    for (const std::string_view s : syllables) {
      const std::string normal = normalizedSyllable(s);
      if (normal.empty()) {
        bad = std::string(s);
        break;
      }
      // Exactly one space goes between syllables, because PhraseDictionary counts spaces to check
      // the number of syllables.
      reading += (reading.empty() ? "" : " ") + normal;
    }
    if (!bad.empty()) {
      problem("“" + shownPiece(bad) + "”不是拼音音节（例如 zhong4、lv4，声调用 1–5 表示）");
      continue;
    }
    if (syllables.size() != characters.size()) {
      problem("有 " + std::to_string(characters.size()) + " 个字，却有 " + std::to_string(syllables.size()) + " 个音节");
      continue;
    }
    // Only lines that passed every check get here, so a faulty line does not claim its word and a
    // correct one further down is still used. The keys are views into the caller's content, which
    // outlasts this map.
    const auto [earlier, isNew] = words.emplace(word, number);
    if (!isNew) {
      problem("“" + std::string(word) + "”重复：第 " + std::to_string(earlier->second) + " 行已有这个词，此行不用");
      continue;
    }
    parsed.lines.append(word).append("\t").append(reading).append("\n");
  }
  if (unlisted > 0) parsed.problems.push_back({0, "还有 " + std::to_string(unlisted) + " 行有问题，没有一一列出"});
  return parsed;
}

std::string UserDictionary::defaultPath() { return UserDictionaryFile::defaultPath(); }

std::string UserDictionary::exampleText() { return UserDictionaryFile::exampleText(); }

bool UserDictionary::createIfMissing(const std::string& path) { return UserDictionaryFile::createIfMissing(path); }

// Returns the dictionary as the file now stands, or nullptr when there is no usable entry. Ask
// again before each use instead of keeping the pointer: a reload or a vanished file drops the
// dictionary behind it.
const PhraseDictionary* UserDictionary::current(bool* fresh) {
  if (fresh) *fresh = false;
  struct stat info {};
  if (path_.empty() || ::stat(path_.c_str(), &info) != 0) {
    const bool wasThere = loaded_ != nullptr || !problems_.empty();
    loaded_.reset();
    problems_.clear();
    if (!path_.empty() && std::getenv("VEXLORA_DICTIONARY") && path_ == std::getenv("VEXLORA_DICTIONARY")) {
      problems_.push_back({0, "无法打开读音词典"});
    }
    if (fresh) *fresh = wasThere || !seen_;
    seen_ = true;
    // No file has this size, so one that comes back is loaded again even if its time and inode are
    // the old ones.
    size_ = -1;
    return nullptr;
  }
  // The inode tells apart a different file put under the same name with equal time and size.
  if (seen_ && info.st_mtim.tv_sec == modified_.tv_sec && info.st_mtim.tv_nsec == modified_.tv_nsec && info.st_size == size_ &&
      info.st_ino == inode_) {
    return loaded_ ? &loaded_->dictionary : nullptr;
  }
  // The file's status is noted before reading, so a file that failed to load is not read again on
  // every call while it stays unchanged, and its problems remain listed.
  seen_ = true;
  modified_ = info.st_mtim;
  size_ = info.st_size;
  inode_ = info.st_ino;
  if (fresh) *fresh = true;

  problems_.clear();
  std::string content;
  try {
    // One byte over the limit is asked for, so that a file of exactly kMaxBytes is not taken for
    // one that is too long.
    content = UserDictionaryFile::readRegularFile(path_, kMaxBytes + 1);
  } catch (const std::runtime_error& e) {
    problems_.push_back({0, e.what()});
    loaded_.reset();
    return nullptr;
  }
  if (content.size() > kMaxBytes) {
    content.resize(kMaxBytes);
    // The cut can fall in the middle of a line or a character. Everything after the last newline
    // goes, and with no newline at all nothing is left.
    content.erase(content.rfind('\n') == std::string::npos ? 0 : content.rfind('\n') + 1);  // whole lines only
    problems_.push_back({0, "文件超过 4 MB，只读取了前 4 MB"});
  }
  ParsedDictionary parsed = parseUserDictionary(content);
  problems_.insert(problems_.end(), parsed.problems.begin(), parsed.problems.end());
  // The problems are kept even though no dictionary is returned, so the user can learn why.
  if (parsed.lines.empty()) {
    loaded_.reset();
    return nullptr;
  }
  // PhraseDictionary holds views into its text, so the lines are handed over to Loaded instead of
  // staying in the local parsed.
  loaded_ = std::make_unique<Loaded>(std::move(parsed.lines));
  return &loaded_->dictionary;
}

std::string UserDictionary::describeProblems() const {
  std::string out;
  for (const DictionaryProblem& p : problems_) {
    out += path_;
    // Gives "path:12: message" for a line and "path: message" for the whole file.
    if (p.line > 0) out += ":" + std::to_string(p.line);
    out += ": " + p.message + "\n";
  }
  return out;
}

}  // namespace Vexlora::Engine
