// The reading corpus: sentences with the expected reading of their
// polyphones and numbers, checked against the Mandarin front end. Shared by
// the corpus test and bench/reading-accuracy.sh.
//
// File format, one sentence a line, # comments:
//   sentence<TAB>text=syllables; text=syllables…
// Each text is looked for after the previous one, so a character that comes
// twice can be given twice in order.
#pragma once

#include <string>
#include <vector>

namespace Vexlora::Engine {

struct Expectation {
  std::u32string text;   // as written in the sentence
  std::string expected;  // syllables separated by spaces; Latin letters as the English voice gets them
  std::string actual;    // filled in by readCorpusSentence
  bool right() const { return actual == expected; }
};

struct CorpusSentence {
  int line = 0;
  std::u32string text;
  std::vector<Expectation> expectations;
};

// Throws std::runtime_error naming the line when the file is unreadable or a line is malformed.
std::vector<CorpusSentence> loadCorpus(const std::string& path);

// Reads the sentence with the built-in front end (the engine's own reading
// of the few characters outside its tables left out) and fills in what each
// expectation got.
// names: the family and full names of the document the sentence is part
// of, or null to read it on its own. polyphones: the learned model to read
// with, or null for the built-in one.
void readCorpusSentence(CorpusSentence& sentence, const class DocumentNames* names = nullptr,
                        const class PolyphoneModel* polyphones = nullptr);

}  // namespace Vexlora::Engine
