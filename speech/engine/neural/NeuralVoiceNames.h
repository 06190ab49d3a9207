// The names neural voices get in the voice list ("中文女声 3 (Kokoro)"),
// from a model's metadata and its speakers' names: pure text work, tested
// with tables.
#pragma once

#include <string>
#include <vector>

#include "OnnxMetadata.h"
#include "VoiceFolderLayout.h"

namespace Vexlora::Engine {

struct NeuralSpeaker {
  int id = 0;               // the model's speaker id
  std::string description;  // as listed
};

// A name from a file (metadata, a folder's name) as it may be shown: valid
// UTF-8 without controls or text-direction marks, at most 40 characters.
std::string shownName(const std::string& untrusted);

// How many speakers a model's metadata says it has, from 1 to 2,000.
int neuralSpeakerCount(const OnnxMetadata& metadata);

// The largest number of speakers per model (at least 1) such that models of
// these speaker counts, each cut to it, list at most maxVoices voices.
std::size_t speakerQuota(const std::vector<std::size_t>& speakers, std::size_t maxVoices);

// Every speaker of a model in the folder named folderName, in id order.
// Speakers of one language and sex are numbered from 1 when there are
// several; the model's kind stands in brackets.
std::vector<NeuralSpeaker> neuralSpeakers(const std::string& folderName, const VoiceFolderLayout& layout,
                                          const OnnxMetadata& metadata);

}  // namespace Vexlora::Engine
