// Where the words of a text are heard in the audio rendered from it: what an
// export collects while it renders, and what subtitles are timed from.
#pragma once

#include <cstdint>
#include <vector>

namespace Vexlora {

struct WordTiming {
  int position = 0;          // UTF-16 position of the word in the text spoken
  int length = 0;            // its length in UTF-16 units
  std::int64_t sample = 0;   // where it starts, in samples from the start of the audio
};

struct WordTimeline {
  std::vector<WordTiming> words;  // in the order they are heard
  int sampleRate = 0;             // of `sample` and `totalSamples`; 0 while nothing was heard
  std::int64_t totalSamples = 0;  // the length of the whole audio
};

}  // namespace Vexlora
