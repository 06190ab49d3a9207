// Readings of Chinese phrases whose characters espeak-ng reads wrongly on
// their own (重庆, 银行), and the pinyin syllables without tones.
#pragma once

namespace Vexlora::Engine {

// "phrase<TAB>syllable syllable…\n" lines, sorted; syllables in lowercase
// pinyin with a tone digit 1–5, ü written v.
extern const char kPhraseReadings[];

// Every pinyin syllable without its tone, separated by spaces.
extern const char kPinyinSyllables[];

}  // namespace Vexlora::Engine
