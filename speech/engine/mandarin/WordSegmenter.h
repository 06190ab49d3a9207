// Cuts Chinese text into words: of all the ways to cut a stretch of Han
// characters into words of the lexicon, the most probable one (the product of
// the words' frequencies, as jieba does). A phrase is therefore never read
// across a word boundary: 看着|手机, not 看|着手|机.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "Lexicon.h"

namespace Vexlora::Engine {

struct Segment {
  std::size_t begin = 0;  // code points of the text
  std::size_t end = 0;
  std::string_view tag;        // part of speech; empty for characters outside the lexicon
  std::string_view syllables;  // the lexicon's reading of the word, when it has its own
  bool operator==(const Segment&) const = default;
};

// The words of text[begin, end), in order and covering it. Characters other
// than Han characters are segments of one character each without a tag.
std::vector<Segment> segmentWords(std::u32string_view text, std::size_t begin, std::size_t end, const Lexicon& lexicon);

// Han characters (CJK unified ideographs and their extensions, 〇).
bool isHanCharacter(char32_t c);

}  // namespace Vexlora::Engine
