// A small learned model that reads polyphonic characters from the sentence
// around them (还 huán in 一定还你, hái in 还在加班): a bidirectional LSTM over
// the characters, then two dense layers at each polyphone, its answer limited
// to the character's own readings. Plain arithmetic on built-in weights, so
// the same sentence always gets the same readings, in every build.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Vexlora::Engine {

class PolyphoneModel {
 public:
  // Which characters the model reads. It is trained on encyclopedia prose and
  // trusted only with the characters where it reads text better than the
  // front end's default reading, each with its own margin (chosen when the
  // weights are made); the others are for measuring that choice.
  enum class Characters { Trusted, All, None };

  // The model with the built-in weights, trusted characters only.
  static const PolyphoneModel& builtIn();
  // allMargin: with Characters::All, the margin every character gets.
  explicit PolyphoneModel(Characters characters, float allMargin = 0);

  // Whether c is one of the characters the model chooses a reading for.
  bool decides(char32_t c) const { return marginFor(c) <= 1; }

  // How much more probable than the front end's default reading the
  // model's own must be before it replaces it: above 1 for a character the
  // model does not decide.
  float marginFor(char32_t c) const;

  struct Candidate {
    std::string_view syllable;
    float probability = 0;
  };
  struct Reading {
    std::string syllable;  // the most probable one; empty for a character the model does not know
    float confidence = 0;  // the model's probability for it among the character's readings
    std::vector<Candidate> candidates;  // every reading of the character, with its probability

    // The probability of syllable among the candidates; 0 for one that is not among them.
    float probabilityOf(std::string_view syllable) const;
  };

  // The readings of sentence[at] for every position in at, each read in the
  // context of the whole sentence.
  std::vector<Reading> read(std::u32string_view sentence, const std::vector<std::size_t>& at) const;

 private:
  Characters characters_;
  float allMargin_;
  std::vector<std::string_view> classNames_;
};

}  // namespace Vexlora::Engine
