// What the reading stages of the Mandarin front end pass on: the words of a
// stretch of Chinese text, each with the syllables it is read with so far.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Vexlora::Engine {

struct ReadingToken {
  enum class Kind {
    Word,    // a word of the lexicon, or a character outside it
    Number,  // a number expression: its syllables stand for all of it
    User,    // an entry of the user's dictionary: nothing changes it
    Name,    // a name the text has established (解先生, 解长乐): nothing changes it
  };
  std::size_t begin = 0;  // code points of the text
  std::size_t end = 0;
  Kind kind = Kind::Word;
  std::string_view tag;  // part of speech of a word; "m" for numbers
  // A word: one syllable per character, empty for a character read as
  // written. A number: its whole reading.
  std::vector<std::string> syllables;
  // A word whose reading a context rule with conditions chose: the learned
  // polyphone model, which speaks only where the front end is not sure,
  // leaves it alone.
  bool settled = false;

  std::size_t size() const { return end - begin; }
};

}  // namespace Vexlora::Engine
