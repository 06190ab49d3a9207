/*
 * Reads polyphones by running a bidirectional LSTM over a sentence. Characters become embedding
 * rows, two passes in opposite directions leave one state per step, and at a requested position
 * both states feed a hidden layer whose output scores just the classes listed for that character.
 * Weights and tables are constants shared by all models; a model itself holds which characters it
 * decides, a margin and the class names. read() never looks at margins: applying them is left to
 * the caller.
 */
#include "PolyphoneModel.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "PolyphoneWeights.h"

namespace Vexlora::Engine {

namespace W = PolyphoneWeights;

namespace {

constexpr std::size_t kGates = 4 * W::kStateWidth;
constexpr float kNever = 2;  // a margin no probability clears

using State = std::array<float, W::kStateWidth>;
using Input = std::array<float, W::kEmbeddingWidth>;

float sigmoid(float x) { return 1.0f / (1.0f + std::exp(-x)); }

// An unlisted character still gets a row, kUnknown, so the inputs stay one per character and
// positions in the sentence keep matching steps.
int rowOf(char32_t c) {
  const W::VocabularyEntry* end = W::kVocabulary + W::kVocabularySize;
  const W::VocabularyEntry* found =
      std::lower_bound(W::kVocabulary, end, c, [](const W::VocabularyEntry& e, char32_t x) { return e.character < x; });
  return found != end && found->character == c ? found->index : W::kUnknown;
}

Input embed(int row) {
  Input x;
  const float scale = W::kEmbeddingScale[row];
  const std::int8_t* codes = W::kEmbedding + static_cast<std::size_t>(row) * W::kEmbeddingWidth;
  for (std::size_t i = 0; i < W::kEmbeddingWidth; ++i) x[i] = static_cast<float>(codes[i]) * scale;
  return x;
}

const W::CandidateEntry* candidatesOf(char32_t c) {
  const W::CandidateEntry* end = W::kCandidates + W::kCandidateCount;
  const W::CandidateEntry* found =
      std::lower_bound(W::kCandidates, end, c, [](const W::CandidateEntry& e, char32_t x) { return e.character < x; });
  return found != end && found->character == c ? found : nullptr;
}

// One direction of the LSTM over the rows, in the order given; the states
// it leaves at each step.
struct Direction {
  const float* input;
  const float* recurrent;
  const float* bias;

  // Advances h and c in place. g holds four blocks of kStateWidth sums: with a width of 32, input
  // gate at 0, forget at 32, cell at 64, output at 96. The sums must all be done before h is
  // written, because every one of them reads the whole previous h.
  void step(const Input& x, State& h, State& c) const {
    std::array<float, kGates> g;
    for (std::size_t r = 0; r < kGates; ++r) {
      float sum = bias[r];
      const float* wi = input + r * W::kEmbeddingWidth;
      for (std::size_t i = 0; i < W::kEmbeddingWidth; ++i) sum += wi[i] * x[i];
      const float* wh = recurrent + r * W::kStateWidth;
      for (std::size_t i = 0; i < W::kStateWidth; ++i) sum += wh[i] * h[i];
      g[r] = sum;
    }
    constexpr std::size_t n = W::kStateWidth;
    for (std::size_t i = 0; i < n; ++i) {
      c[i] = sigmoid(g[n + i]) * c[i] + sigmoid(g[i]) * std::tanh(g[2 * n + i]);
      // Uses the c[i] just updated, so the order of these two lines matters.
      h[i] = sigmoid(g[3 * n + i]) * std::tanh(c[i]);
    }
  }
};

float trustedMargin(char32_t c) {
  const W::TrustedEntry* end = W::kTrusted + W::kTrustedCount;
  const W::TrustedEntry* found =
      std::lower_bound(W::kTrusted, end, c, [](const W::TrustedEntry& e, char32_t x) { return e.character < x; });
  return found != end && found->character == c ? found->margin : kNever;
}

}  // namespace

const PolyphoneModel& PolyphoneModel::builtIn() {
  static const PolyphoneModel model(Characters::Trusted);
  return model;
}

// A name's place in the list is its class number, which read() uses as index. The views point into
// kClassNames, which lives as long as the program. After the last name find() gives npos, and
// emptying names ends the loop.
PolyphoneModel::PolyphoneModel(Characters characters, float allMargin)
    : characters_(characters), allMargin_(allMargin) {
  std::string_view names = W::kClassNames;
  while (!names.empty()) {
    const std::size_t space = names.find(' ');
    classNames_.push_back(names.substr(0, space));
    names = space == std::string_view::npos ? std::string_view() : names.substr(space + 1);
  }
}

float PolyphoneModel::marginFor(char32_t c) const {
  // Comes first so that even Characters::All does not decide a character without candidates, for
  // which read() has no syllable to offer.
  if (!candidatesOf(c)) return kNever;
  switch (characters_) {
    case Characters::Trusted: return trustedMargin(c);
    case Characters::All: return allMargin_;
    case Characters::None: return kNever;
  }
  return kNever;
}

float PolyphoneModel::Reading::probabilityOf(std::string_view syllable) const {
  for (const Candidate& candidate : candidates) {
    if (candidate.syllable == syllable) return candidate.probability;
  }
  return 0;
}

// Gives one Reading per entry of at, in the same order. Every position must be below
// sentence.size(), since it indexes the sentence unchecked.
std::vector<PolyphoneModel::Reading> PolyphoneModel::read(std::u32string_view sentence, const std::vector<std::size_t>& at) const {
  // The sentence between its begin and end marks, as the model was trained.
  std::vector<Input> inputs;
  inputs.reserve(sentence.size() + 2);
  inputs.push_back(embed(W::kBegin));
  for (const char32_t c : sentence) inputs.push_back(embed(rowOf(c)));
  inputs.push_back(embed(W::kEnd));

  const Direction forward{W::kForwardInput, W::kForwardRecurrent, W::kForwardBias};
  const Direction backward{W::kBackwardInput, W::kBackwardRecurrent, W::kBackwardBias};
  std::vector<State> ahead(inputs.size()), behind(inputs.size());
  State h{}, c{};
  for (std::size_t t = 0; t < inputs.size(); ++t) {
    forward.step(inputs[t], h, c);
    ahead[t] = h;
  }
  // The backward pass starts from zeros too, not from the state the forward pass ended in.
  h = {};
  c = {};
  for (std::size_t t = inputs.size(); t-- > 0;) {
    backward.step(inputs[t], h, c);
    behind[t] = h;
  }

  std::vector<Reading> readings;
  for (const std::size_t position : at) {
    const std::size_t t = position + 1;  // after the begin mark
    std::array<float, W::kHiddenWidth> hidden;
    for (std::size_t r = 0; r < W::kHiddenWidth; ++r) {
      // A row is two state widths long: the first half weighs the forward state, the second half
      // the backward one.
      const float* w = W::kHidden + r * 2 * W::kStateWidth;
      float sum = W::kHiddenBias[r];
      for (std::size_t i = 0; i < W::kStateWidth; ++i) sum += w[i] * ahead[t][i] + w[W::kStateWidth + i] * behind[t][i];
      hidden[r] = std::max(sum, 0.0f);
    }
    const W::CandidateEntry* candidates = candidatesOf(sentence[position]);
    if (!candidates) {
      // An empty reading holds the place, so that results still line up with at.
      readings.emplace_back();
      continue;
    }
    std::vector<float> scores;
    for (std::size_t k = 0; k < candidates->count; ++k) {
      // first and count mark a run of classes: first 10 and count 2 mean entries 10 and 11. scores
      // keeps that order, so k leads back to the same class when the names are looked up.
      const std::size_t cls = W::kCandidateClasses[candidates->first + k];
      const float* w = W::kOutput + cls * W::kHiddenWidth;
      float score = W::kOutputBias[cls];
      for (std::size_t i = 0; i < W::kHiddenWidth; ++i) score += w[i] * hidden[i];
      scores.push_back(score);
    }
    const std::size_t best = std::max_element(scores.begin(), scores.end()) - scores.begin();
    float total = 0;
    for (float& score : scores) total += score = std::exp(score - scores[best]);
    Reading reading;
    for (std::size_t k = 0; k < scores.size(); ++k) {
      reading.candidates.push_back({classNames_[W::kCandidateClasses[candidates->first + k]], scores[k] / total});
    }
    reading.syllable = reading.candidates[best].syllable;
    reading.confidence = reading.candidates[best].probability;
    readings.push_back(std::move(reading));
  }
  return readings;
}

}  // namespace Vexlora::Engine
