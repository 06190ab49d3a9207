// Readings of polyphonic characters that the lexicon cannot settle, chosen by
// the words around them: 得 is děi before a verb after its subject (我得走了),
// dé before 了 and an object (他得了第一名), de after a verb (跑得快).
//
// Rules are lines of text, one per reading, tried in order for the character;
// the first whose conditions all hold gives the reading:
//
//   得 dei3 p=我|你|他 nt=v    ← the character as a word of its own
//
// Conditions (all must hold; "!" before one negates it):
//   w=A|B   the character is inside one of these words (without w= the
//           character must be a word of its own); w=* any longer word
//   p=A|B   the word before is one of these; n=A|B the word after
//   p2=…, n2=…   the second word before or after
//   pw=…, nw=…   one of the three words before or after
//   p*=abc  the word before ends with one of these characters; n*=abc the
//           word after starts with one of them
//   pt=v|a  the word before has one of these parts of speech (by prefix);
//           nt=… the word after; pt2=…, nt2=… the second word
//   t=z|d   the word itself has one of these parts of speech
//   c-=abc  inside a longer word, the character before is one of these;
//           c+=abc the character after (重写 is chóng: 重 c+=写…)
//   ps=AABB|ABB  the word before has one of these shapes, a letter per
//           character, the same letter for the same character (高高兴兴)
//   ^ and $ in a list of words: nothing Chinese before or after in the clause
// Words may begin or end with * for one or more characters (w=*不着).
//
// A line "@word syllables…" gives a whole word its reading (@还给 huan2 gei3),
// for words whose reading in the lexicon is not the usual one.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ReadingTokens.h"

namespace Vexlora::Engine {

class ContextRules {
 public:
  // The rules built into the engine.
  static const ContextRules& builtIn();

  // Rules in the format above; a line that does not parse throws
  // std::invalid_argument naming it.
  explicit ContextRules(std::string_view lines);
  ~ContextRules();

  // Changes the syllables of the Word tokens the rules apply to. text holds
  // the tokens' characters at their positions.
  void apply(std::u32string_view text, std::vector<ReadingToken>& tokens) const;

  std::size_t size() const { return count_; }

 private:
  struct Rule;
  // index: where the character is inside the word tokens[at].
  bool holds(const Rule& rule, std::u32string_view text, const std::vector<ReadingToken>& tokens, std::size_t at,
             std::size_t index) const;
  std::unordered_map<char32_t, std::vector<Rule>> rules_;
  std::unordered_map<std::u32string, std::vector<std::string>> words_;
  std::size_t count_ = 0;
};

// The table of the built-in rules.
extern const char kContextRules[];

}  // namespace Vexlora::Engine
