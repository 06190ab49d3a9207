// Family names read their own way (解 Xiè, 单 Shàn, 查 Zhā, 朴 Piáo, 曾 Zēng,
// 区 Ōu…) as a text establishes them, so that every later mention is read
// the same: 姓解, a family name before a title or a kinship word (解先生,
// 单老师, 解家), and full names (全名叫解长乐, or a person's name of the
// lexicon whose family name the text has established). Learned piece by
// piece as a text is read, or from a whole document at once; the names can
// be written out and read back, so that a document's names travel with every
// request made for it.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Vexlora::Engine {

class Lexicon;

class DocumentNames {
 public:
  struct Match {
    std::size_t length = 0;              // characters of the text
    std::vector<std::string> syllables;  // one per character
  };

  // Learns the names established in text[begin, end). text is read as it is
  // (traditional characters are not folded here).
  void learn(std::u32string_view text, std::size_t begin, std::size_t end, const Lexicon& lexicon);

  // The name starting at text[at]: a full name met before, or a family name
  // with its own reading where it is one (before a title, after 老 or 小 when
  // the text has established it, not inside a word such as 了解 or 检查).
  std::optional<Match> nameAt(std::u32string_view text, std::size_t at, const Lexicon& lexicon) const;

  // One name a line, "name<TAB>syllables"; a family name alone is a name of
  // its own. read() takes what write() gives; lines that are no name are left out.
  std::string write() const;
  static DocumentNames read(std::string_view lines);

  bool empty() const { return surnames_.empty() && fullNames_.empty(); }

 private:
  void addFullName(std::u32string_view text, std::size_t at, std::size_t length, const Lexicon& lexicon);
  std::set<std::u32string> surnames_;                             // established family names
  std::map<std::u32string, std::vector<std::string>> fullNames_;  // 解长乐 → xie4 chang2 le4
};

}  // namespace Vexlora::Engine
