// Size and speed of the learned polyphone model: the bytes of its built-in
// weights, and the time to read every polyphone it knows in a sentence
// (the whole sentence through the LSTM), per sentence of the given text on
// one core. The time is the thread's own CPU time, so other programs on a
// busy machine do not count. Usage: vexlora-bench-polyphone-model TEXT [ROUNDS]
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PreparedText.h"
#include "polyphone/PolyphoneModel.h"
#include "polyphone/PolyphoneWeights.h"

using namespace Vexlora::Engine;

namespace {

double cpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s TEXT [ROUNDS]\n", argv[0]);
    return 2;
  }
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 200;
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::u32string text = decodeUtf8(buffer.str());

  // Sentences up to their closing mark, with the positions of their polyphones.
  const PolyphoneModel model(PolyphoneModel::Characters::All);
  std::vector<std::u32string> sentences(1);
  for (const char32_t c : text) {
    if (c == U'\n') continue;
    sentences.back() += c;
    if (c == U'。' || c == U'！' || c == U'？') sentences.emplace_back();
  }
  std::size_t characters = 0, polyphones = 0;
  double worst = 0, total = 0;
  int timed = 0;
  for (const std::u32string& sentence : sentences) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < sentence.size(); ++i) {
      if (model.decides(sentence[i])) at.push_back(i);
    }
    if (at.empty()) continue;
    characters += sentence.size();
    polyphones += at.size();
    const double start = cpuMilliseconds();
    for (int r = 0; r < rounds; ++r) {
      if (model.read(sentence, at).size() != at.size()) return 1;
    }
    const double ms = (cpuMilliseconds() - start) / rounds;
    worst = std::max(worst, ms);
    total += ms;
    ++timed;
  }
  if (timed == 0) {
    std::fprintf(stderr, "no sentence with a polyphone in %s\n", argv[1]);
    return 1;
  }
  std::printf("polyphone model weights: %.2f MB (goal ≤ 5 MB)\n", PolyphoneWeights::kWeightBytes / 1e6);
  std::printf("polyphone model: %d sentences, %.1f characters and %.1f polyphones each\n", timed,
              double(characters) / timed, double(polyphones) / timed);
  std::printf("  %.3f ms per sentence on average, %.3f ms at most (goal ≤ 2 ms per sentence on one core)\n",
              total / timed, worst);
  return 0;
}
