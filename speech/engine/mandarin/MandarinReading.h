// How the Mandarin voice reads a stretch of Chinese text, stage by stage:
// a simplified view of traditional characters, number expressions and the
// user's own entries cut out first, the rest cut into words, every word read
// from the lexicon (or its characters' most frequent readings), family names
// read as the document established them, polyphones
// settled by context rules (those standing alone with no rule of their
// context by the learned model, where it is clearly surer than the default
// reading), and the tone changes of 一 and 不. The result is
// pinyin for espeak-ng with, for each part, the characters it stands for.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Vexlora::Engine {

class Lexicon;
class PhraseDictionary;
class ContextRules;
class PolyphoneModel;
class DocumentNames;

// The synthesizer's own reading of single characters, for the few the
// lexicon has no reading for.
class CharacterReadings {
 public:
  virtual ~CharacterReadings() = default;
  // The syllable c is read as on its own ("de5" for 的), or empty when c is
  // not read as one pinyin syllable.
  virtual std::string syllableOf(char32_t c) = 0;
};

// Where readings come from; null members stand for the built-in tables, or
// for none (fallback, user).
struct ReadingSources {
  const Lexicon* lexicon = nullptr;
  const ContextRules* rules = nullptr;
  const PolyphoneModel* polyphones = nullptr;  // the learned model for polyphones the rules leave open
  CharacterReadings* fallback = nullptr;
  const PhraseDictionary* user = nullptr;  // the user's entries win over everything
  const DocumentNames* names = nullptr;    // family and full names the document established
  bool simplify = true;                    // read traditional characters through their simplified forms
};

struct ReadingPart {
  std::size_t begin = 0;  // code points of the text this part stands for
  std::size_t end = 0;
  std::string pinyin;  // syllables separated by spaces; empty: read as written
  bool operator==(const ReadingPart&) const = default;
};

// The parts cover text[begin, end) in order without gaps. A word gives one
// part per character, a number one part for all of it, and characters read
// as written are gathered into one part per stretch.
std::vector<ReadingPart> readMandarin(std::u32string_view text, std::size_t begin, std::size_t end,
                                      const ReadingSources& sources);

}  // namespace Vexlora::Engine
