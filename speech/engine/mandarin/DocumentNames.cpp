#include "DocumentNames.h"

#include <algorithm>
#include <array>
#include <bitset>

#include "Lexicon.h"
#include "PreparedText.h"
#include "WordSegmenter.h"

namespace Vexlora::Engine {

namespace {

struct Surname {
  std::u32string_view written;
  std::string_view reading;
};

// Family names whose reading as a name is not the character's usual one.
constexpr std::array kSurnames{
    Surname{U"尉迟", "yu4 chi2"}, Surname{U"万俟", "mo4 qi2"}, Surname{U"解", "xie4"}, Surname{U"单", "shan4"},
    Surname{U"查", "zha1"},       Surname{U"朴", "piao2"},     Surname{U"曾", "zeng1"},  Surname{U"区", "ou1"},
    Surname{U"仇", "qiu2"},       Surname{U"盖", "ge3"},       Surname{U"缪", "miao4"},  Surname{U"覃", "qin2"},
    Surname{U"纪", "ji3"},        Surname{U"燕", "yan1"},      Surname{U"华", "hua4"},   Surname{U"任", "ren2"},
};

// jieba's frequency above which a word is common (about 50).
constexpr double kCommonWordLogFrequency = 3.9;

// What follows a family name: titles and words of kinship and address.
constexpr std::array<std::u32string_view, 44> kTitles{
    U"先生", U"女士", U"小姐", U"太太", U"夫人", U"老师", U"教授", U"医生", U"大夫", U"护士", U"师傅",
    U"同学", U"老板", U"经理", U"校长", U"院长", U"局长", U"部长", U"县长", U"市长", U"省长", U"书记",
    U"主任", U"总", U"阿姨", U"叔叔", U"伯伯", U"大爷", U"大妈", U"大哥", U"大姐", U"大嫂", U"老爷",
    U"奶奶", U"爷爷", U"老先生", U"老太太", U"小伙", U"姑娘", U"教练", U"律师", U"警官", U"科长", U"会长"};

// Words before a family name that join it to another name (朴家和解家).
constexpr std::u32string_view kJoiningWords = U"和与跟同及、";

// Words after which a full name is given: 叫解长乐, 名叫查明远.
constexpr std::array<std::u32string_view, 3> kNaming{U"叫", U"名为", U"姓名"};

// Asked at every character of a text: most characters begin no family name,
// which their first character tells at once.
const Surname* surnameAt(std::u32string_view text, std::size_t at) {
  static const std::bitset<0x10000> kFirstCharacters = [] {
    std::bitset<0x10000> firsts;
    for (const Surname& s : kSurnames) firsts.set(s.written.front());
    return firsts;
  }();
  if (at >= text.size()) return nullptr;
  const char32_t first = text[at];
  if (first >= kFirstCharacters.size() || !kFirstCharacters[first]) return nullptr;
  for (const Surname& s : kSurnames) {
    if (s.written.front() == first && text.substr(at, s.written.size()) == s.written) return &s;
  }
  return nullptr;
}

bool startsWith(std::u32string_view text, std::size_t at, std::u32string_view word) {
  return text.substr(at, word.size()) == word;
}

bool titleAt(std::u32string_view text, std::size_t at) {
  for (const std::u32string_view title : kTitles) {
    if (startsWith(text, at, title)) return true;
  }
  return false;
}

bool hanAt(std::u32string_view text, std::size_t at) { return at < text.size() && isHanCharacter(text[at]); }

std::string utf8Of(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) appendUtf8(out, c);
  return out;
}

// Whether the character before at and the one at it make a word of the
// lexicon (了解, 检查, 小区): then the family name is no name there.
bool insideWord(std::u32string_view text, std::size_t at, const Lexicon& lexicon) {
  return at > 0 && hanAt(text, at - 1) && lexicon.find(utf8Of(text.substr(at - 1, 2))).has_value();
}

// Whether 老 or 小 and the family name are a common word (小区, 老区)
// rather than a way of addressing someone (小解, 老解).
bool commonWordBefore(std::u32string_view text, std::size_t at, const Lexicon& lexicon) {
  const auto word = lexicon.find(utf8Of(text.substr(at - 1, 2)));
  return word && word->logFrequency > kCommonWordLogFrequency;
}

std::vector<std::string> syllablesOf(std::string_view reading) {
  std::vector<std::string> out;
  for (const std::string_view s : splitAtSpaces(reading)) out.emplace_back(s);
  return out;
}

// A person's name of the lexicon starting with an established family name
// (单雄信, 查良镛): the family name's reading, then the lexicon's for the rest.
// jieba tags many phrases as names (朴素, 盖房子, 单克隆), so only a family
// name and a given name of two characters that are no word count.
std::optional<DocumentNames::Match> personNameAt(std::u32string_view text, std::size_t at, const Surname& surname,
                                                 const Lexicon& lexicon) {
  const std::size_t length = surname.written.size() + 2;
  if (at + length > text.size()) return std::nullopt;
  const auto word = lexicon.find(utf8Of(text.substr(at, length)));
  if (!word || word->tag != "nr" || lexicon.find(utf8Of(text.substr(at + surname.written.size(), 2)))) {
    return std::nullopt;
  }
  DocumentNames::Match match{length, syllablesOf(surname.reading)};
  const std::vector<std::string> own = syllablesOf(word->syllables);
  for (std::size_t k = surname.written.size(); k < length; ++k) {
    match.syllables.push_back(k < own.size() ? own[k] : std::string(lexicon.characterReading(text[at + k])));
  }
  return match;
}

}  // namespace

void DocumentNames::addFullName(std::u32string_view text, std::size_t at, std::size_t length, const Lexicon& lexicon) {
  const Surname* surname = surnameAt(text, at);
  if (!surname || length <= surname->written.size()) return;
  std::vector<std::string> syllables = syllablesOf(surname->reading);
  const std::u32string_view given = text.substr(at + surname->written.size(), length - surname->written.size());
  const auto word = lexicon.find(utf8Of(given));
  if (word && !word->syllables.empty()) {
    for (std::string& s : syllablesOf(word->syllables)) syllables.push_back(std::move(s));
  } else {
    for (const char32_t c : given) syllables.emplace_back(lexicon.characterReading(c));
  }
  fullNames_[std::u32string(text.substr(at, length))] = std::move(syllables);
}

void DocumentNames::learn(std::u32string_view text, std::size_t begin, std::size_t end, const Lexicon& lexicon) {
  end = std::min(end, text.size());
  for (std::size_t i = begin; i < end; ++i) {
    const Surname* surname = surnameAt(text, i);
    if (!surname) continue;
    const std::size_t after = i + surname->written.size();
    const bool established = (i > 0 && text[i - 1] == U'姓') || (titleAt(text, after) && !insideWord(text, i, lexicon)) ||
                             surname->written.size() == 2;
    if (established) surnames_.insert(std::u32string(surname->written));
    // 叫解长乐: a name given in full, two or three characters before what is no name.
    for (const std::u32string_view naming : kNaming) {
      if (i < naming.size() || text.substr(i - naming.size(), naming.size()) != naming) continue;
      std::size_t length = surname->written.size();
      while (length < surname->written.size() + 2 && hanAt(text, i + length) && !titleAt(text, i + length) &&
             text[i + length] != U'的' && text[i + length] != U'是') {
        ++length;
      }
      if (length > surname->written.size()) addFullName(text, i, length, lexicon);
    }
  }
}

std::optional<DocumentNames::Match> DocumentNames::nameAt(std::u32string_view text, std::size_t at,
                                                           const Lexicon& lexicon) const {
  // Every name kept begins with a family name, so where none begins there is
  // nothing to look for (this runs at every character of the text).
  const Surname* surname = surnameAt(text, at);
  if (!surname) return std::nullopt;
  std::optional<Match> best;
  for (const auto& [name, syllables] : fullNames_) {
    if (startsWith(text, at, name) && (!best || name.size() > best->length)) best = Match{name.size(), syllables};
  }
  if (best) return best;
  const std::size_t after = at + surname->written.size();
  const bool known = surnames_.count(std::u32string(surname->written)) > 0;
  const bool inWord = insideWord(text, at, lexicon);
  if (known && !inWord) {
    if (std::optional<Match> person = personNameAt(text, at, *surname, lexicon)) return person;
  }
  // 朴家和解家: after 和 or 与 a family name is read as one even where the two make a word.
  const bool free = !inWord || (at > 0 && kJoiningWords.find(text[at - 1]) != std::u32string_view::npos);
  const bool named = surname->written.size() == 2 || (free && (titleAt(text, after) || (known && text[after] == U'家'))) ||
                     (known && at > 0 && (text[at - 1] == U'老' || text[at - 1] == U'小') && !commonWordBefore(text, at, lexicon));
  if (!named) return std::nullopt;
  return Match{surname->written.size(), syllablesOf(surname->reading)};
}

std::string DocumentNames::write() const {
  std::string out;
  for (const std::u32string& s : surnames_) {
    for (const Surname& known : kSurnames) {
      if (known.written == s) out += utf8Of(s) + '\t' + std::string(known.reading) + '\n';
    }
  }
  for (const auto& [name, syllables] : fullNames_) {
    out += utf8Of(name) + '\t';
    for (std::size_t k = 0; k < syllables.size(); ++k) out += (k ? " " : "") + syllables[k];
    out += '\n';
  }
  return out;
}

DocumentNames DocumentNames::read(std::string_view lines) {
  DocumentNames names;
  while (!lines.empty()) {
    const std::size_t newline = lines.find('\n');
    const std::string_view line = lines.substr(0, newline);
    lines = newline == std::string_view::npos ? std::string_view() : lines.substr(newline + 1);
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    const std::u32string name = decodeUtf8(line.substr(0, tab));
    std::vector<std::string> syllables = syllablesOf(line.substr(tab + 1));
    const Surname* surname = name.empty() ? nullptr : surnameAt(name, 0);
    if (!surname || syllables.size() != name.size()) continue;
    if (surname->written.size() == name.size()) {
      names.surnames_.insert(name);
    } else {
      names.fullNames_[name] = std::move(syllables);
    }
  }
  return names;
}

}  // namespace Vexlora::Engine
