#include "NeuralVoices.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "NeuralModel.h"
#include "NeuralVoice.h"
#include "NeuralVoiceNames.h"
#include "OnnxMetadata.h"
#include "UserDictionary.h"
#include "VoiceFolderLayout.h"

namespace Vexlora::Engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kVoicesPath = "/vexlora/voices";

std::string environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Files directly in a folder, and each sub-folder as "name/": enough to
// recognise the layout without walking espeak-ng-data's hundreds of files.
std::vector<std::string> folderEntries(const fs::path& folder) {
  std::vector<std::string> entries;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (e.is_directory(ec)) {
      entries.push_back(name + "/");
    } else if (e.is_regular_file(ec)) {
      entries.push_back(name);
    }
  }
  return entries;
}

}  // namespace

std::vector<std::string> neuralVoiceFolders() {
  std::vector<std::string> out;
  std::string home = environment("XDG_DATA_HOME");
  if (home.empty() && !environment("HOME").empty()) home = environment("HOME") + "/.local/share";
  if (!home.empty()) out.push_back(home + kVoicesPath);
  std::string dirs = environment("XDG_DATA_DIRS");
  if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
  std::istringstream list(dirs);
  for (std::string dir; std::getline(list, dir, ':');) {
    if (!dir.empty()) out.push_back(dir + kVoicesPath);
  }
  // Installed, the engine is PREFIX/libexec/vexlora/vexlora-engine.
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) out.push_back((self.parent_path().parent_path().parent_path() / "share").string() + kVoicesPath);
  return out;
}

std::vector<NeuralVoiceEntry> findNeuralVoices(const std::vector<std::string>& folders) {
  std::map<std::string, fs::path> models;  // by folder name: the first place wins
  std::error_code ec;
  for (const std::string& place : folders) {
    for (const fs::directory_entry& e : fs::directory_iterator(place, ec)) {
      // Hidden folders are voices being installed (VoiceInstaller.h).
      if (!e.is_directory(ec) || e.path().filename().string().rfind('.', 0) == 0) continue;
      models.emplace(e.path().filename().string(), e.path());
    }
  }
  std::vector<NeuralVoiceEntry> entries;
  std::set<std::string> descriptions;
  // One for all voices: the file is looked at again before each request.
  const auto dictionary = std::make_shared<UserDictionary>(UserDictionary::defaultPath());
  for (const auto& [name, path] : models) {
    const auto layout = recogniseVoiceFolder(folderEntries(path));
    if (!layout) continue;
    // A model whose metadata cannot be read is still listed: choosing it
    // tells the user what is wrong with it.
    OnnxMetadata metadata;
    try {
      metadata = readOnnxMetadata((path / layout->model).string());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "vexlora-engine: %s: %s\n", path.c_str(), e.what());
    }
    auto model = std::make_shared<NeuralModel>(path.string(), *layout, metadata);
    for (const NeuralSpeaker& speaker : neuralSpeakers(name, *layout, metadata)) {
      std::string description = speaker.description;
      // Two models of one kind and language: the folder tells them apart.
      if (!descriptions.insert(description).second) {
        description.insert(description.size() - 1, "，" + name);
        descriptions.insert(description);
      }
      entries.push_back({{"neural:" + name + ":" + std::to_string(speaker.id), description, model->sampleRate()},
                         std::make_unique<NeuralVoice>(model, speaker.id, dictionary)});
    }
  }
  return entries;
}

}  // namespace Vexlora::Engine
