/*
 * Corrects the pinyin of characters with several readings from the word they stand in and the
 * words around it. The constructor turns rule text into two tables, whole-word readings in words_
 * and an ordered rule list for each character in rules_, and throws on a malformed line. apply
 * then goes over the tokens, writes the whole-word readings, and for the other words asks holds
 * about the candidate rules in order until one fits. holds reads text, token bounds, kinds and
 * tags but no syllables, so a reading already changed has no effect on the rules tried after it.
 */
#include "ContextRules.h"

#include <algorithm>
#include <stdexcept>

#include "PreparedText.h"
#include "WordSegmenter.h"

namespace Vexlora::Engine {

namespace {

// What a condition tests, seen from the token being read. Inside, CharBefore and CharAfter look
// within that token and turn the rule into one for words of two or more characters; OwnTag does
// not, so t= without w= would apply to single characters. A new value needs both a key in the
// constructor and a case in holds, where result otherwise stays false.
enum class Where { Inside, CharBefore, CharAfter, ShapeBefore, Before, After, SecondBefore, SecondAfter, WindowBefore, WindowAfter, EndsWith, StartsWith, TagBefore, TagAfter, TagSecondBefore, TagSecondAfter, OwnTag };

struct Condition {
  Where where = Where::Before;
  // Inverts the outcome, including that of a lookup that found nothing: !pt=m|q holds when there
  // is no previous token or when that token has no tag.
  bool negated = false;
  bool clauseEdge = false;           // p=^ or n=$
  // One match in this list is enough, whereas the conditions of a rule must all hold together.
  std::vector<std::u32string> words;  // or characters, or tags (as code points)
};

// Splits at | and returns at least one entry whatever the input: 了|着 gives two, an empty list
// gives one empty string. A doubled or trailing | leaves an empty alternative, which in a tag
// condition would match every non-empty tag, since starts_with accepts an empty prefix.
std::vector<std::u32string> alternatives(std::u32string_view list) {
  std::vector<std::u32string> out;
  while (true) {
    const std::size_t bar = list.find(U'|');
    out.emplace_back(list.substr(0, bar));
    if (bar == std::u32string_view::npos) return out;
    list.remove_prefix(bar + 1);
  }
}

// A listed word, with * standing for one or more characters at its start or
// end: *不着 is any word ending in 不着, *得* any word with 得 inside.
bool matches(std::u32string_view pattern, std::u32string_view word) {
  // A lone * is too short to count as a wildcard here and would be compared as a literal
  // character; holds deals with w=* before it gets this far.
  const bool anyBefore = pattern.size() > 1 && pattern.front() == U'*';
  const bool anyAfter = pattern.size() > 1 && pattern.back() == U'*';
  if (anyBefore) pattern.remove_prefix(1);
  if (anyAfter) pattern.remove_suffix(1);
  if (!anyBefore && !anyAfter) return pattern == word;
  const std::size_t extra = (anyBefore ? 1 : 0) + (anyAfter ? 1 : 0);
  // Each * has to stand for at least one character. *不着 leaves two characters and extra is 1, so
  // 睡不着 with three is long enough and 不着 itself is not.
  if (word.size() < pattern.size() + extra) return false;
  // Dropping the first and last character keeps the hit away from both ends. For *得*, 睡得着 leaves 得
  // and matches, while 得到了 leaves 到 and fails.
  if (anyBefore && anyAfter) return word.substr(1, word.size() - 2).find(pattern) != std::u32string_view::npos;
  return anyBefore ? word.ends_with(pattern) : word.starts_with(pattern);
}

// A word written as a shape of Latin letters, the same letter for the same
// character: 高高兴兴 has the shape AABB, 慢慢 AA, 亮晶晶 ABB.
bool hasShape(std::u32string_view word, std::u32string_view shape) {
  if (word.size() != shape.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    for (std::size_t j = i + 1; j < word.size(); ++j) {
      // Each pair of positions must agree on being the same or different, so unlike letters demand
      // unlike characters. 高高兴兴 fits AABB, but 高高高高 fails at the first and third positions, equal
      // in the word and A against B in the shape. ABCD likewise asks for four different
      // characters.
      if ((word[i] == word[j]) != (shape[i] == shape[j])) return false;
    }
  }
  return true;
}

std::u32string textOf(std::u32string_view text, const ReadingToken& token) {
  return std::u32string(text.substr(token.begin, token.size()));
}

// A Word token that begins with a non-Han character is the one case that gives false, and holds
// treats it as the edge of a clause, like a missing neighbour. Tokens of other kinds pass whatever
// their text. A Word token needs at least one character, because the first is read without a
// check.
bool isChinese(std::u32string_view text, const ReadingToken& token) {
  return token.kind != ReadingToken::Kind::Word || isHanCharacter(text[token.begin]);
}

}  // namespace

// One rule line for one character. A rule without conditions holds in every context and so acts as
// the fallback; a rule of the same kind placed after it is not reached.
struct ContextRules::Rule {
  std::string reading;
  std::vector<Condition> conditions;
  // c- and c+ set this as well. It decides in apply whether the rule is for longer words or for a
  // character standing alone.
  bool inside = false;  // has a w= condition
};

// Defined here, after Rule, because destroying the rule lists needs the complete type.
ContextRules::~ContextRules() = default;

const ContextRules& ContextRules::builtIn() {
  // Parsed once, on the first call, and shared from then on; the language makes this
  // initialisation happen once even with several threads. If the parse throws, the exception
  // reaches the caller and the next call tries again.
  static const ContextRules rules{std::string_view(kContextRules)};
  return rules;
}

ContextRules::ContextRules(std::string_view lines) {
  // Counts blank and comment lines too, so the number in an error message is the position in the
  // text passed in. The built-in table opens with a newline, which makes its first visible line
  // number 2.
  std::size_t lineNumber = 0;
  while (!lines.empty()) {
    // On a last line without a newline find returns npos, which min brings down to the size. The
    // line is still read, and the second min below keeps remove_prefix within the view, leaving it
    // empty to end the loop.
    const std::size_t end = std::min(lines.find('\n'), lines.size());
    const std::string_view line = lines.substr(0, end);
    lines.remove_prefix(std::min(end + 1, lines.size()));
    ++lineNumber;
    // The cut at # comes before the split, so a comment may follow a rule on the same line, a line
    // of comment alone yields no fields, and # cannot appear in a rule.
    const std::vector<std::string_view> fields = splitAtSpaces(line.substr(0, line.find('#')));
    if (fields.empty()) continue;
    auto fail = [&] { throw std::invalid_argument("bad context rule at line " + std::to_string(lineNumber) + ": " + std::string(line)); };
    if (fields[0].front() == '@') {
      // A word's own reading: "@还给 huan2 gei3".
      const std::u32string word = decodeUtf8(fields[0].substr(1));
      // There must be one syllable for each character, since apply pairs them by position: 还给 has
      // two characters, so the line needs three fields with the word itself.
      if (word.empty() || fields.size() != word.size() + 1) fail();
      std::vector<std::string> syllables(fields.begin() + 1, fields.end());
      // A word listed twice keeps its last reading, unlike the rules of a character, which add up.
      // count_ rises for both lines.
      words_[word] = std::move(syllables);
      ++count_;
      continue;
    }
    const std::u32string character = decodeUtf8(fields[0]);
    // A character and a reading are the least a rule can have. With just these two the loop below
    // adds nothing and the rule becomes a fallback.
    if (fields.size() < 2 || character.size() != 1) fail();
    Rule rule;
    rule.reading = std::string(fields[1]);
    for (std::size_t i = 2; i < fields.size(); ++i) {
      std::string_view f = fields[i];
      Condition c;
      if (f.front() == '!') {
        c.negated = true;
        f.remove_prefix(1);
      }
      const std::size_t equals = f.find('=');
      // Refuses a missing = and an empty value alike. A ! on its own ends here too, since nothing
      // is left to search once it is removed.
      if (equals == std::string_view::npos || equals + 1 == f.size()) fail();
      const std::string_view key = f.substr(0, equals);
      const std::u32string value = decodeUtf8(f.substr(equals + 1));
      // One such key moves the whole rule to longer words, but its other conditions still look at
      // the neighbours: 朝 zhao1 w=朝阳 n=下 tests the word 朝阳 and then the word after it.
      if (key == "w") c.where = Where::Inside, rule.inside = true;
      else if (key == "c-") c.where = Where::CharBefore, rule.inside = true;
      else if (key == "c+") c.where = Where::CharAfter, rule.inside = true;
      else if (key == "ps") c.where = Where::ShapeBefore;
      else if (key == "p") c.where = Where::Before;
      else if (key == "n") c.where = Where::After;
      else if (key == "p2") c.where = Where::SecondBefore;
      else if (key == "n2") c.where = Where::SecondAfter;
      else if (key == "pw") c.where = Where::WindowBefore;
      else if (key == "nw") c.where = Where::WindowAfter;
      else if (key == "p*") c.where = Where::EndsWith;
      else if (key == "n*") c.where = Where::StartsWith;
      else if (key == "pt") c.where = Where::TagBefore;
      else if (key == "nt") c.where = Where::TagAfter;
      else if (key == "t") c.where = Where::OwnTag;
      else if (key == "pt2") c.where = Where::TagSecondBefore;
      else if (key == "nt2") c.where = Where::TagSecondAfter;
      else fail();
      // Just a bare p=^ or n=$ takes this path and leaves words empty. In a mixed list such as
      // n=了|$, or in n2=$, the mark stays among the words and is recognised by listed in holds.
      if ((c.where == Where::Before && value == U"^") || (c.where == Where::After && value == U"$")) {
        c.clauseEdge = true;
      } else if (c.where == Where::EndsWith || c.where == Where::StartsWith || c.where == Where::CharBefore ||
                 c.where == Where::CharAfter) {
        // These lists are taken character by character: p*=天周 gives two entries of one character
        // each, which is why holds can compare w[0].
        for (const char32_t ch : value) c.words.emplace_back(1, ch);
      } else {
        c.words = alternatives(value);
      }
      rule.conditions.push_back(std::move(c));
    }
    // Appending keeps the order of the text, which is the order of precedence, even when the lines
    // of one character are separated by those of others.
    rules_[character[0]].push_back(std::move(rule));
    ++count_;
  }
}

// Tests one rule for the character at position index of tokens[at]. index matters to c- and c+
// alone; the other conditions look at the token as a whole or at its neighbours.
bool ContextRules::holds(const Rule& rule, std::u32string_view text, const std::vector<ReadingToken>& tokens, std::size_t at,
                         std::size_t index) const {
  // Works in signed numbers, so looking back from the first token gives -1 and a null pointer
  // instead of wrapping round to a huge index.
  auto neighbour = [&](long offset) -> const ReadingToken* {
    const long i = static_cast<long>(at) + offset;
    return i >= 0 && i < static_cast<long>(tokens.size()) ? &tokens[static_cast<std::size_t>(i)] : nullptr;
  };
  auto listed = [&text](const Condition& c, const ReadingToken* token) {
    if (!token || !isChinese(text, *token)) {
      // With no Chinese word to compare, the answer depends on whether the list names an edge. In
      // 笑 + 得 + 了 at the end of the tokens, n=了 fits and n2=$ looks at index 3 of three tokens,
      // gets null and holds too. Either mark is accepted on either side.
      return std::any_of(c.words.begin(), c.words.end(), [](const std::u32string& w) { return w == U"$" || w == U"^"; });
    }
    const std::u32string t = textOf(text, *token);
    return std::any_of(c.words.begin(), c.words.end(), [&t](const std::u32string& w) { return matches(w, t); });
  };
  for (const Condition& c : rule.conditions) {
    bool result = false;
    switch (c.where) {
      // The shortcut is what makes w=* fit any word, as matches would take a lone * literally. For
      // 个, 个人 fits w=个* and gets ge4, while 一个 fails that and falls to w=*, which gives ge5. The
      // constructor leaves at least one entry in words for this case, so front() has something to
      // return.
      case Where::Inside: result = c.words.front() == U"*" || listed(c, &tokens[at]); break;
      case Where::CharBefore:
      case Where::CharAfter: {
        const ReadingToken& token = tokens[at];
        const bool before = c.where == Where::CharBefore;
        // At the edge of the word there is no such character and result stays false, so a negated
        // test holds there. In 剪发, 发 has index 1: c- finds 剪, nothing follows for !c+ to reject,
        // and the reading becomes fa4.
        if (before ? index > 0 : index + 1 < token.size()) {
          const char32_t ch = text[before ? token.begin + index - 1 : token.begin + index + 1];
          result = std::any_of(c.words.begin(), c.words.end(), [ch](const std::u32string& w) { return w[0] == ch; });
        }
        break;
      }
      case Where::ShapeBefore: {
        const ReadingToken* token = neighbour(-1);
        if (token && isChinese(text, *token)) {
          const std::u32string t = textOf(text, *token);
          result = std::any_of(c.words.begin(), c.words.end(), [&t](const std::u32string& shape) { return hasShape(t, shape); });
        }
        break;
      }
      case Where::OwnTag: {
        const std::u32string tag = decodeUtf8(tokens[at].tag);
        // Tags are compared by prefix: t=n accepts nr and ns, but t=nr does not accept n. The
        // check for an empty tag comes first, so an untagged token matches nothing.
        result = !tag.empty() && std::any_of(c.words.begin(), c.words.end(), [&tag](const std::u32string& w) { return tag.starts_with(w); });
        break;
      }
      case Where::Before:
      case Where::After: {
        const ReadingToken* token = neighbour(c.where == Where::Before ? -1 : 1);
        result = c.clauseEdge ? (!token || !isChinese(text, *token)) : listed(c, token);
        break;
      }
      case Where::SecondBefore: result = listed(c, neighbour(-2)); break;
      case Where::SecondAfter: result = listed(c, neighbour(2)); break;
      case Where::WindowBefore:
      case Where::WindowAfter:
        // Looks at up to three tokens, nearest first, and stops at a hit or at the edge of the
        // clause, so a word beyond the edge has no influence. Because of that stop an edge mark
        // has no use in a window list.
        for (long k = 1; k <= 3 && !result; ++k) {
          const ReadingToken* token = neighbour(c.where == Where::WindowBefore ? -k : k);
          if (!token || !isChinese(text, *token)) break;
          result = listed(c, token);
        }
        break;
      case Where::EndsWith:
      case Where::StartsWith: {
        const ReadingToken* token = neighbour(c.where == Where::EndsWith ? -1 : 1);
        if (token && token->size() > 0) {
          // Unlike the word lists, this has no isChinese test: a neighbour of any kind is compared
          // by the character that touches this token, its last for p* and its first for n*.
          const char32_t ch = text[c.where == Where::EndsWith ? token->end - 1 : token->begin];
          result = std::any_of(c.words.begin(), c.words.end(), [ch](const std::u32string& w) { return w[0] == ch; });
        }
        break;
      }
      case Where::TagBefore:
      case Where::TagAfter:
      case Where::TagSecondBefore:
      case Where::TagSecondAfter: {
        const long offset = c.where == Where::TagBefore ? -1 : c.where == Where::TagAfter ? 1 : c.where == Where::TagSecondBefore ? -2 : 2;
        const ReadingToken* token = neighbour(offset);
        // A missing neighbour matches no tag list, not even one holding $, since edge marks count
        // only in word lists.
        if (token && !token->tag.empty()) {
          const std::u32string tag = decodeUtf8(token->tag);
          result = std::any_of(c.words.begin(), c.words.end(), [&tag](const std::u32string& w) { return tag.starts_with(w); });
        }
        break;
      }
    }
    // The two are equal in just the failing cases: a plain condition that was not met, or a
    // negated one that was. The first failure ends the rule.
    if (result == c.negated) return false;
  }
  return true;
}

// Rewrites syllables in place, first for whole words and then character by character. Syllable i
// is taken as the reading of character i, and a syllable that no rule matches keeps the reading it
// came with.
void ContextRules::apply(std::u32string_view text, std::vector<ReadingToken>& tokens) const {
  for (ReadingToken& token : tokens) {
    if (token.kind != ReadingToken::Kind::Word || token.size() < 2) continue;
    const auto word = words_.find(textOf(text, token));
    if (word != words_.end()) token.syllables = word->second;
  }
  for (std::size_t at = 0; at < tokens.size(); ++at) {
    ReadingToken& token = tokens[at];
    // Words with a reading of their own are passed over so that no character rule can overwrite
    // it. Their settled flag is left as it was.
    if (token.kind != ReadingToken::Kind::Word || words_.count(textOf(text, token))) continue;
    // Bounded by both lengths, because a token may carry fewer syllables than characters. A
    // character that occurs twice is judged at each place: in 数一数 both positions 0 and 2 become
    // shu3.
    for (std::size_t i = 0; i < token.size() && i < token.syllables.size(); ++i) {
      const auto found = rules_.find(text[token.begin + i]);
      if (found == rules_.end()) continue;
      for (const Rule& rule : found->second) {
        // Keeps the two kinds of rule apart, so the bare 得 de5 meant for a lone 得 cannot touch a
        // word such as 获得.
        if (rule.inside != (token.size() > 1)) continue;
        if (holds(rule, text, tokens, at, i)) {
          token.syllables[i] = rule.reading;
          // A fallback changes the reading without marking the token as settled, as it rests on no
          // evidence from the context. A flag that is already true stays true, even if a later
          // character of the word gets nothing but a fallback.
          token.settled = token.settled || !rule.conditions.empty();
          // The first rule that holds decides, which is what gives the order of the lines its
          // meaning.
          break;
        }
      }
    }
  }
}

}  // namespace Vexlora::Engine
