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

// Every speaker of a model in the folder named folderName, in id order.
// Speakers of one language and sex are numbered from 1 when there are
// several; the model's kind stands in brackets.
std::vector<NeuralSpeaker> neuralSpeakers(const std::string& folderName, const VoiceFolderLayout& layout,
                                          const OnnxMetadata& metadata);

}  // namespace Vexlora::Engine
