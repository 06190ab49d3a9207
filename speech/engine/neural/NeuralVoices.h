// The neural voices installed on this machine: a folder per model under
// $XDG_DATA_HOME/vexlora/voices/ (default ~/.local/share), then under each
// of $XDG_DATA_DIRS (default /usr/local/share:/usr/share) and the share/
// folder of the prefix the engine is installed in. A folder name found twice
// is taken from the first place. Only file names and model metadata are read
// here; a model is loaded when its voice is first used.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "EngineProtocol.h"
#include "Synthesizer.h"
#include "VoiceScanCache.h"

namespace Vexlora::Engine {

struct NeuralVoiceEntry {
  EngineProtocol::VoiceInfo info;
  std::unique_ptr<Synthesizer> synthesizer;
  int speaker = 0;  // the model's speaker id
};

// The folders searched, in order (whether they exist or not).
std::vector<std::string> neuralVoiceFolders();

// One entry per speaker of every recognised model, folders by name; at most
// about maxVoices of them: when the models claim more speakers, each model
// keeps its first speakers up to one quota (speakerQuota, NeuralVoiceNames.h).
// Model files unchanged since an earlier scan are not read again: their
// metadata comes from the cache in cacheFile (VoiceScanCache.h; empty: none).
std::vector<NeuralVoiceEntry> findNeuralVoices(std::size_t maxVoices,
                                               const std::vector<std::string>& folders = neuralVoiceFolders(),
                                               const std::string& cacheFile = VoiceScanCache::defaultFile());

}  // namespace Vexlora::Engine
