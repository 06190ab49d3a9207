#include "NeuralVoices.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "AbandonedInstallations.h"
#include "NeuralModel.h"
#include "NeuralVoice.h"
#include "NeuralVoiceNames.h"
#include "OnnxMetadata.h"
#include "UserDictionary.h"
#include "VoiceFolderLayout.h"
#include "VoiceScanCache.h"

namespace Vexlora::Engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kVoicesPath = "/vexlora/voices";
// Entries looked at in one voices folder: far more voices than anyone
// installs, and a bound on the time a folder flooded with entries costs.
constexpr std::size_t kMaxFoldersPerPlace = 4096;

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
    if (entries.size() >= kMaxFoldersPerPlace) break;  // no model has that many files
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

std::vector<NeuralVoiceEntry> findNeuralVoices(std::size_t maxVoices, const std::vector<std::string>& folders,
                                               const std::string& cacheFile) {
  VoiceScanCache cache(cacheFile);
  std::map<std::string, fs::path> models;  // by folder name: the first place wins
  std::error_code ec;
  // The user's own folder (the first) may hold what a killed installation
  // left: removed now, after the engine's first message.
  if (!folders.empty()) removeAbandonedInstallations(folders.front());
  for (const std::string& place : folders) {
    std::size_t seen = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(place, ec)) {
      if (++seen > kMaxFoldersPerPlace) {
        std::fprintf(stderr, "vexlora-engine: %s: more than %zu entries, the rest are not looked at\n", place.c_str(),
                     kMaxFoldersPerPlace);
        break;
      }
      // Hidden folders are voices being installed or downloaded.
      if (!e.is_directory(ec) || e.path().filename().string().rfind('.', 0) == 0) continue;
      models.emplace(e.path().filename().string(), e.path());
    }
  }
  // Each model's metadata first: how many speakers each claims decides how
  // many of them are listed.
  struct Found {
    std::string name;
    fs::path path;
    VoiceFolderLayout layout;
    OnnxMetadata metadata;
    std::string failure;
    std::size_t speakers = 1;
  };
  std::vector<Found> found;
  for (const auto& [name, path] : models) {
    const auto layout = recogniseVoiceFolder(folderEntries(path));
    if (!layout) continue;
    Found f{name, path, *layout, {}, {}, 1};
    VoiceScanCache::Scan scan = cache.scan((path / layout->model).string());
    f.metadata = std::move(scan.metadata);
    f.failure = std::move(scan.failure);
    if (f.failure.empty()) {
      try {
        f.speakers = static_cast<std::size_t>(neuralSpeakerCount(f.metadata));
      } catch (const std::exception& e) {
        f.failure = e.what();
      }
    }
    if (!f.failure.empty()) std::fprintf(stderr, "vexlora-engine: %s: %s\n", path.c_str(), f.failure.c_str());
    found.push_back(std::move(f));
  }
  cache.save();
  std::vector<std::size_t> counts;
  for (const Found& f : found) counts.push_back(f.speakers);
  const std::size_t quota = speakerQuota(counts, maxVoices);

  std::vector<NeuralVoiceEntry> entries;
  std::set<std::string> descriptions;
  // One for all voices: the file is looked at again before each request.
  const auto dictionary = std::make_shared<UserDictionary>(UserDictionary::defaultPath());
  for (const Found& f : found) {
    auto model = std::make_shared<NeuralModel>(f.path.string(), f.layout, f.metadata);
    // A model whose metadata cannot be read is listed as broken, with the
    // reason: choosing it fails its requests with the whole message
    // (NeuralModel::load reads it again), and the other voices work.
    std::vector<NeuralSpeaker> speakers;
    if (f.failure.empty()) {
      speakers = neuralSpeakers(f.name, f.layout, f.metadata);
      if (speakers.size() > quota) speakers.resize(quota);
    } else {
      speakers.push_back({0, shownName(f.name) + "（无法使用：" + f.failure + "）"});
    }
    for (const NeuralSpeaker& speaker : speakers) {
      std::string description = speaker.description;
      // Two models of one kind and language: the folder tells them apart.
      if (!descriptions.insert(description).second) {
        description.insert(description.size() - 1, "，" + shownName(f.name));
        descriptions.insert(description);
      }
      entries.push_back({{"neural:" + f.name + ":" + std::to_string(speaker.id), description, model->sampleRate()},
                         std::make_unique<NeuralVoice>(model, speaker.id, dictionary), speaker.id});
    }
  }
  return entries;
}

}  // namespace Vexlora::Engine
