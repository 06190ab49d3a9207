// Accuracy of the Mandarin reading on the reading corpus: the share of
// polyphones and of numbers read as expected, per corpus file and in all.
// Usage: vexlora-bench-reading-accuracy FILE... (prints the misses with -v first)
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "PreparedText.h"
#include "ReadingCorpus.h"

using namespace Vexlora::Engine;

int main(int argc, char** argv) {
  bool verbose = false;
  int right = 0, total = 0;
  try {
    for (int a = 1; a < argc; ++a) {
      if (std::strcmp(argv[a], "-v") == 0) {
        verbose = true;
        continue;
      }
      int fileRight = 0, fileTotal = 0;
      for (CorpusSentence& sentence : loadCorpus(argv[a])) {
        readCorpusSentence(sentence);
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
