// Accuracy of the Mandarin reading on the reading corpus: the share of
// polyphones and of numbers read as expected, per corpus file and in all.
// Usage: vexlora-bench-reading-accuracy [-v] [--document] [--model all|none] FILE...
//   -v lists the misses; --document reads each file as one document whose
//   family and full names, wherever they are established, hold in every line;
//   --model reads with the learned polyphone model deciding every character
//   it knows (no margin), or none, instead of the characters it is trusted with.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "DocumentNames.h"
#include "Lexicon.h"
#include "PreparedText.h"
#include "ReadingCorpus.h"
#include "polyphone/PolyphoneModel.h"

using namespace Vexlora::Engine;

int main(int argc, char** argv) {
  bool verbose = false;
  bool document = false;
  const PolyphoneModel all(PolyphoneModel::Characters::All), none(PolyphoneModel::Characters::None);
  const PolyphoneModel* polyphones = nullptr;
  int right = 0, total = 0;
  try {
    for (int a = 1; a < argc; ++a) {
      if (std::strcmp(argv[a], "-v") == 0) {
        verbose = true;
        continue;
      }
      if (std::strcmp(argv[a], "--model") == 0 && a + 1 < argc) {
        ++a;
        polyphones = std::strcmp(argv[a], "all") == 0 ? &all : &none;
        continue;
      }
      if (std::strcmp(argv[a], "--document") == 0) {
        document = true;
        continue;
      }
      int fileRight = 0, fileTotal = 0;
      std::vector<CorpusSentence> sentences = loadCorpus(argv[a]);
      DocumentNames names;
      if (document) {
        for (const CorpusSentence& sentence : sentences) {
          names.learn(sentence.text, 0, sentence.text.size(), Lexicon::builtIn());
        }
      }
      for (CorpusSentence& sentence : sentences) {
        readCorpusSentence(sentence, document ? &names : nullptr, polyphones);
        for (const Expectation& e : sentence.expectations) {
          ++fileTotal;
          if (e.right()) {
            ++fileRight;
          } else if (verbose) {
            std::string text;
            for (const char32_t c : sentence.text) appendUtf8(text, c);
            std::printf("  miss %s:%d %s: expected %s, read %s\n", argv[a], sentence.line, text.c_str(), e.expected.c_str(),
                        e.actual.c_str());
          }
        }
      }
      std::printf("%-40s %4d/%-4d %6.2f%%\n", argv[a], fileRight, fileTotal, fileTotal ? 100.0 * fileRight / fileTotal : 0.0);
      right += fileRight;
      total += fileTotal;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vexlora-bench-reading-accuracy: %s\n", e.what());
    return 1;
  }
  std::printf("%-40s %4d/%-4d %6.2f%%\n", "all", right, total, total ? 100.0 * right / total : 0.0);
  return 0;
}
