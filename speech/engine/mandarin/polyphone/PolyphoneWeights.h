// The learned polyphone model's weights, generated into PolyphoneWeights.cpp
// by training/train_polyphone_model.py. Matrices are row-major, one row per
// output; the LSTM's gates are in the order input, forget, cell, output.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vexlora::Engine::PolyphoneWeights {

inline constexpr std::size_t kEmbeddingWidth = 64;
inline constexpr std::size_t kStateWidth = 32;  // per direction
inline constexpr std::size_t kHiddenWidth = 32;

struct VocabularyEntry {
  char32_t character;
  std::uint16_t index;  // row of the embedding
};

struct CandidateEntry {
  char32_t character;
  std::uint16_t first;  // into kCandidateClasses
  std::uint16_t count;
};

extern const VocabularyEntry kVocabulary[];  // sorted by character
extern const std::size_t kVocabularySize;
extern const int kUnknown;  // rows for a character outside the vocabulary, and for the clause's ends
extern const int kBegin;
extern const int kEnd;

extern const std::int8_t kEmbedding[];  // row × kEmbeddingWidth, times the row's scale
extern const float kEmbeddingScale[];

extern const float kForwardInput[];      // 4·kStateWidth × kEmbeddingWidth
extern const float kForwardRecurrent[];  // 4·kStateWidth × kStateWidth
extern const float kForwardBias[];       // 4·kStateWidth
extern const float kBackwardInput[];
extern const float kBackwardRecurrent[];
extern const float kBackwardBias[];

extern const float kHidden[];      // kHiddenWidth × 2·kStateWidth
extern const float kHiddenBias[];
extern const float kOutput[];      // kClassCount × kHiddenWidth
extern const float kOutputBias[];
extern const std::size_t kClassCount;
extern const char kClassNames[];  // pinyin syllables separated by spaces, in class order

extern const CandidateEntry kCandidates[];  // sorted by character
extern const std::size_t kCandidateCount;
extern const std::uint16_t kCandidateClasses[];
// The characters the model is trusted with (sorted), each with the margin
// by which the model's reading must be more probable than the front end's
// default reading to replace it; chosen by training/select_characters.sh
// into PolyphoneTrusted.cpp.
struct TrustedEntry {
  char32_t character;
  float margin;
};
extern const TrustedEntry kTrusted[];
extern const std::size_t kTrustedCount;

// The bytes of all the weights and tables above.
extern const std::size_t kWeightBytes;

}  // namespace Vexlora::Engine::PolyphoneWeights
