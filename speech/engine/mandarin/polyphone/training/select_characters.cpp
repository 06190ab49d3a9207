// Chooses the characters the engine trusts the polyphone model with, and the
// margin each one needs, and writes them as PolyphoneTrusted.cpp. Every
// sentence of the given files (reading-corpus format) is read by the whole
// front end without the model and with it at each margin of a grid; the
// model replaces a default reading only where its own is more probable than
// that one by the margin. A character is trusted at the margin where it
// gains most on the --dev files while losing nothing on the --everyday
// files (the front end's development corpus, which it already reads right:
// any change there is a loss); ties go to the larger margin, and a gain of
// one sentence is taken for chance. Since that corpus cannot show a gain,
// only characters rare in everyday text (below kCommon in the lexicon's
// word counts: 朴 覃 莞 圩, not 藏 累 削 塞) are chosen; for a common
// character a gain on encyclopedia prose alone does not speak for everyday
// speech (藏 there is mostly zàng, Tibet).
// Usage: vexlora-polyphone-select OUT.cpp --dev FILE... --everyday FILE...
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Lexicon.h"
#include "MandarinReading.h"
#include "PreparedText.h"
#include "ReadingCorpus.h"
#include "polyphone/PolyphoneModel.h"

using namespace Vexlora::Engine;

namespace {

constexpr std::array kMargins = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.95f, 0.98f};
constexpr int kMinimumGain = 2;
constexpr double kCommon = 1000;  // occurrences of the character as a word of its own in the lexicon's counts

// Readings gained (or, negative, lost) against the front end without the
// model, per margin of the grid.
struct Gain {
  std::array<int, kMargins.size()> dev{};
  std::array<int, kMargins.size()> everyday{};
};

struct Totals {
  int all = 0;
  int without = 0;
};

// A scored character: its position in the sentence and the syllable expected.
struct Scored {
  std::size_t at;
  std::string expected;
};

std::vector<Scored> scoredCharacters(const CorpusSentence& sentence) {
  std::vector<Scored> scored;
  std::size_t from = 0;
  for (const Expectation& e : sentence.expectations) {
    const std::size_t at = sentence.text.find(e.text, from);
    if (at == std::u32string::npos) break;
    from = at + e.text.size();
    const std::vector<std::string_view> syllables = splitAtSpaces(e.expected);
    if (syllables.size() != e.text.size()) continue;  // a number or Latin letters: not the model's
    for (std::size_t i = 0; i < syllables.size(); ++i) scored.push_back({at + i, std::string(syllables[i])});
  }
  return scored;
}

// The reading given to the character at position, or empty.
std::string readingAt(const std::vector<ReadingPart>& parts, std::size_t position) {
  for (const ReadingPart& part : parts) {
    if (part.begin == position && part.end == position + 1) return part.pinyin;
  }
  return {};
}

std::vector<ReadingPart> readWith(const std::u32string& text, const PolyphoneModel& model) {
  ReadingSources sources;
  sources.polyphones = &model;
  return readMandarin(text, 0, text.size(), sources);
}

void measure(const std::string& path, bool dev, std::map<char32_t, Gain>& gains, Totals& totals) {
  static const PolyphoneModel none(PolyphoneModel::Characters::None);
  static const std::vector<std::unique_ptr<PolyphoneModel>> models = [] {
    std::vector<std::unique_ptr<PolyphoneModel>> m;
    for (const float margin : kMargins) m.push_back(std::make_unique<PolyphoneModel>(PolyphoneModel::Characters::All, margin));
    return m;
  }();
  for (const CorpusSentence& sentence : loadCorpus(path)) {
    const std::vector<Scored> scored = scoredCharacters(sentence);
    const auto off = readWith(sentence.text, none);
    std::vector<std::string> without;
    for (const Scored& s : scored) {
      without.push_back(readingAt(off, s.at));
      totals.without += without.back() == s.expected;
      ++totals.all;
    }
    // A larger margin changes a subset of what a smaller one changes, so a
    // sentence the smallest leaves alone needs no other reading.
    for (std::size_t m = 0; m < kMargins.size(); ++m) {
      const auto on = readWith(sentence.text, *models[m]);
      bool changed = false;
      for (std::size_t k = 0; k < scored.size(); ++k) {
        const std::string reading = readingAt(on, scored[k].at);
        if (reading == without[k]) continue;
        changed = true;
        // A tone change of 一 or 不 follows the syllable after it: not the
        // character's own gain.
        if (!models[m]->decides(sentence.text[scored[k].at])) continue;
        const int change = int(reading == scored[k].expected) - int(without[k] == scored[k].expected);
        Gain& gain = gains[sentence.text[scored[k].at]];
        (dev ? gain.dev : gain.everyday)[m] += change;
      }
      if (!changed) break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.cpp --dev FILE... --everyday FILE...\n", argv[0]);
    return 2;
  }
  std::map<char32_t, Gain> gains;
  Totals devTotals, everydayTotals;
  bool dev = true;
  try {
    for (int a = 2; a < argc; ++a) {
      const std::string arg = argv[a];
      if (arg == "--dev" || arg == "--everyday") {
        dev = arg == "--dev";
        continue;
      }
      measure(arg, dev, gains, dev ? devTotals : everydayTotals);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::string entries, characters;
  std::size_t count = 0;
  int devGain = 0, everydayGain = 0;
  for (const auto& [c, gain] : gains) {
    std::string utf8;
    appendUtf8(utf8, c);
    const auto word = Lexicon::builtIn().find(utf8);
    if (word && std::exp(word->logFrequency) >= kCommon) continue;
    int best = -1;
    for (std::size_t m = 0; m < kMargins.size(); ++m) {
      if (gain.everyday[m] < 0 || gain.dev[m] < kMinimumGain) continue;
      if (best < 0 || gain.dev[m] >= gain.dev[best]) best = static_cast<int>(m);
    }
    if (best < 0) continue;
    char margin[16];
    std::snprintf(margin, sizeof margin, "%.2f", kMargins[best]);
    entries += "{" + std::to_string(static_cast<unsigned>(c)) + "," + margin + "f},";
    appendUtf8(characters, c);
    characters += std::string(" ") + margin + " ";
    devGain += gain.dev[best];
    everydayGain += gain.everyday[best];
    ++count;
  }
  if (count == 0) entries = "{0,2.0f}";  // an array may not be empty; the count says there is none
  std::ofstream out(argv[1], std::ios::binary);
  out << "// Generated by speech/engine/mandarin/polyphone/training/select_characters.sh: the\n"
         "// characters the polyphone model reads better than the front end's default\n"
         "// reading, each with the margin its reading needs. Do not edit by hand.\n"
         "#include \"PolyphoneWeights.h\"\n\n"
         "namespace Vexlora::Engine::PolyphoneWeights {\n"
      << "// " << (count ? characters : std::string("none yet")) << "\n"
      << "const TrustedEntry kTrusted[] = {" << entries << "};\n"
      << "const std::size_t kTrustedCount = " << count << ";\n"
      << "}  // namespace Vexlora::Engine::PolyphoneWeights\n";
  for (const auto& [name, t, gain] :
       {std::tuple{"dev", devTotals, devGain}, std::tuple{"everyday", everydayTotals, everydayGain}}) {
    if (t.all == 0) continue;
    std::printf("%s: %d/%d characters right without the model (%.2f%%), %d with the trusted characters (%.2f%%)\n",
                name, t.without, t.all, 100.0 * t.without / t.all, t.without + gain,
                100.0 * (t.without + gain) / t.all);
  }
  std::printf("%zu characters trusted: %s\n", count, characters.c_str());
  return out ? 0 : 1;
}
