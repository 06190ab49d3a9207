// The Mandarin voice's reading written out, for people checking how a text
// will be pronounced: Chinese as pinyin syllables with tone digits, Latin
// words as they are, one line per line of the text.
#pragma once

#include <string>
#include <string_view>

namespace Vexlora::Engine {

struct ReadingSources;

// "重庆的银行" → "chong2 qing4 de5 yin2 hang2\n". Syllables are separated from
// each other and from the rest by single spaces; what is written as it is
// (Latin words, punctuation) keeps its own spacing, shrunk to single spaces.
// Line breaks are kept.
std::string pinyinText(std::u32string_view text, const ReadingSources& sources);

}  // namespace Vexlora::Engine
