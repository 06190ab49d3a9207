// How the Mandarin voice reads a stretch of Chinese text: numbers, the
// phrases of the phrase dictionary and the tone changes of 一 and 不 in pinyin
// we choose; every other character as written, for espeak-ng's own reading.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Vexlora::Engine {

class PhraseDictionary;

// The synthesizer's own reading of single characters.
class CharacterReadings {
 public:
  virtual ~CharacterReadings() = default;
  // The syllable c is read as on its own ("de5" for 的), or empty when c is
  // not read as one pinyin syllable.
  virtual std::string syllableOf(char32_t c) = 0;
};

struct ReadingPart {
  std::size_t begin = 0;  // code points of the text this part stands for
  std::size_t end = 0;
  std::string pinyin;  // syllables separated by spaces; empty: read as written
  bool operator==(const ReadingPart&) const = default;
};

// The parts cover text[begin, end) in order without gaps. A phrase gives one
// part per character, a number one part for all of it, and characters read
// as written are gathered into one part per stretch.
std::vector<ReadingPart> readMandarin(std::u32string_view text, std::size_t begin, std::size_t end,
                                      const PhraseDictionary& phrases, CharacterReadings& characters);

// Han characters (CJK unified ideographs and their extensions, 〇).
bool isHanCharacter(char32_t c);

}  // namespace Vexlora::Engine
