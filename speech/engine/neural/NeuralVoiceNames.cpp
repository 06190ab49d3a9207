#include "NeuralVoiceNames.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace Vexlora::Engine {

namespace {

constexpr int kMaxSpeakers = 2000;

// The language as a model's metadata names it ("Chinese", "English",
// "Chinese + English", "multi-lang, e.g., English, Chinese").
std::string languageName(const std::string& metadataLanguage) {
  const std::string l = lowerAscii(metadataLanguage);
  const bool chinese = l.find("chinese") != std::string::npos || l == "zh" || l.rfind("zh-", 0) == 0;
  const bool english = l.find("english") != std::string::npos || l == "en" || l.rfind("en-", 0) == 0;
  if (chinese && english) return "中英";
  if (l.find("multi") != std::string::npos) return "多语种";
  if (chinese) return "中文";
  if (english) return "英语";
  static const std::map<std::string, std::string> names = {
      {"german", "德语"}, {"french", "法语"}, {"spanish", "西班牙语"}, {"japanese", "日语"}, {"russian", "俄语"},
      {"italian", "意大利语"}, {"korean", "韩语"}, {"portuguese", "葡萄牙语"}, {"cantonese", "粤语"}};
  for (const auto& [key, name] : names) {
    if (l.find(key) != std::string::npos) return name;
  }
  return metadataLanguage;
}

// Kokoro's speaker names start with a language letter and f or m
// ("zf_xiaobei": Chinese, female; "am_adam": American English, male).
void kokoroSpeaker(const std::string& name, std::string& language, std::string& sex) {
  if (name.size() < 3 || name[2] != '_') return;
  static const std::map<char, std::string> languages = {
      {'a', "美式英语"}, {'b', "英式英语"}, {'z', "中文"}, {'j', "日语"}, {'e', "西班牙语"},
      {'f', "法语"},     {'h', "印地语"},   {'i', "意大利语"}, {'p', "葡萄牙语"}};
  const auto it = languages.find(name[0]);
  if (it != languages.end()) language = it->second;
  if (name[1] == 'f') sex = "女声";
  if (name[1] == 'm') sex = "男声";
}

std::string kindName(const VoiceFolderLayout& layout, const OnnxMetadata& metadata) {
  if (metadataValue(metadata, "model_type") == "melo-vits") return "MeloTTS";
  if (lowerAscii(metadataValue(metadata, "comment")) == "piper") return "Piper";
  return familyName(layout.family);
}

int speakerCount(const OnnxMetadata& metadata) {
  try {
    return std::clamp(std::stoi(metadataValue(metadata, "n_speakers")), 1, kMaxSpeakers);
  } catch (const std::exception&) {
    return 1;
  }
}

}  // namespace

std::vector<NeuralSpeaker> neuralSpeakers(const std::string& folderName, const VoiceFolderLayout& layout,
                                          const OnnxMetadata& metadata) {
  const int count = speakerCount(metadata);
  std::vector<std::string> names;
  std::istringstream list(metadataValue(metadata, "speaker_names"));
  for (std::string name; std::getline(list, name, ',');) names.push_back(name);
  const std::string language = languageName(metadataValue(metadata, "language"));
  const std::string kind = " (" + kindName(layout, metadata) + ")";

  struct Labelled {
    std::string label;  // language and sex
    int number = 0;
  };
  std::vector<Labelled> labels(static_cast<std::size_t>(count));
  std::map<std::string, int> groupSizes;
  for (int id = 0; id < count; ++id) {
    std::string lang = language, sex;
    if (layout.family == VoiceModelFamily::Kokoro && static_cast<std::size_t>(id) < names.size()) {
      kokoroSpeaker(names[static_cast<std::size_t>(id)], lang, sex);
    }
    std::string label = lang.empty() ? folderName : lang + sex;
    labels[static_cast<std::size_t>(id)] = {label, ++groupSizes[label]};
  }
  std::vector<NeuralSpeaker> speakers;
  for (int id = 0; id < count; ++id) {
    const Labelled& l = labels[static_cast<std::size_t>(id)];
    std::string description = l.label;
    if (groupSizes[l.label] > 1) description += " " + std::to_string(l.number);
    speakers.push_back({id, description + kind});
  }
  return speakers;
}

}  // namespace Vexlora::Engine
