/*
 * Turns a model's metadata into the lines its speakers get in the voice list. neuralSpeakers
 * drives the work: the speaker count fixes how many lines there are, the metadata's language gives
 * each a first label, Kokoro speaker names refine it, and the model's kind follows in brackets.
 * File text that is shown as it stands goes through shownName first. speakerQuota is separate
 * arithmetic for a caller that lists several models. Nothing is kept between calls except constant
 * tables.
 */
#include "NeuralVoiceNames.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>

namespace Vexlora::Engine {

namespace {

// The count comes from a file, so this also bounds the vector and the loops in neuralSpeakers.
constexpr int kMaxSpeakers = 2000;
// Names from a model's metadata or its folder are untrusted: shown only this
// long, so a voice's line in the list stays a line whatever the file says.
constexpr std::size_t kMaxShownCharacters = 40;

// The language as a model's metadata names it ("Chinese", "English",
// "Chinese + English", "multi-lang, e.g., English, Chinese").
std::string languageName(const std::string& metadataLanguage) {
  const std::string l = lowerAscii(metadataLanguage);
  // The short codes must be the whole text or a prefix with a hyphen: a plain search for "en"
  // would also find it inside "french".
  const bool chinese = l.find("chinese") != std::string::npos || l == "zh" || l.rfind("zh-", 0) == 0;
  const bool english = l.find("english") != std::string::npos || l == "en" || l.rfind("en-", 0) == 0;
  if (chinese && english) return "中英";
  // Comes after the test for both languages, so "multi-lang, e.g., English, Chinese" gives 中英,
  // while a multi-language model that names just one of them gives 多语种.
  if (l.find("multi") != std::string::npos) return "多语种";
  if (chinese) return "中文";
  if (english) return "英语";
  static const std::map<std::string, std::string> names = {
      {"german", "德语"}, {"french", "法语"}, {"spanish", "西班牙语"}, {"japanese", "日语"}, {"russian", "俄语"},
      {"italian", "意大利语"}, {"korean", "韩语"}, {"portuguese", "葡萄牙语"}, {"cantonese", "粤语"}};
  for (const auto& [key, name] : names) {
    if (l.find(key) != std::string::npos) return name;
  }
  // An unknown language is shown in the metadata's own words, cleaned. An empty one stays empty,
  // which neuralSpeakers takes as the sign to use the folder's name.
  return shownName(metadataLanguage);
}

// Kokoro's speaker names start with a language letter and f or m
// ("zf_xiaobei": Chinese, female; "am_adam": American English, male).
void kokoroSpeaker(const std::string& name, std::string& language, std::string& sex) {
  // Names of another shape leave both outputs as they were, so the caller's language from the
  // metadata stands.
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
  // The metadata is asked before the folder's layout. model_type must match exactly, the comment
  // in any letter case.
  if (metadataValue(metadata, "model_type") == "melo-vits") return "MeloTTS";
  if (lowerAscii(metadataValue(metadata, "comment")) == "piper") return "Piper";
  return familyName(layout.family);
}

}  // namespace

int neuralSpeakerCount(const OnnxMetadata& metadata) {
  try {
    // "0" becomes 1 and "5000" becomes 2000. stoi throws on a missing or non-numeric value and on
    // one too large for an int, and each of these counts as one speaker.
    return std::clamp(std::stoi(metadataValue(metadata, "n_speakers")), 1, kMaxSpeakers);
  } catch (const std::exception&) {
    return 1;
  }
}

// Binary search, which works because the total never falls as the quota grows. For counts {3, 100}
// and maxVoices 10 it tries 5 (total 8), 8 (11, too many), 6 (9) and 7 (10), and returns 7.
std::size_t speakerQuota(const std::vector<std::size_t>& speakers, std::size_t maxVoices) {
  std::size_t low = 0, high = maxVoices;  // the largest quota that fits
  while (low < high) {
    // Rounds up: with high just one above low, rounding down would give mid == low, and low = mid
    // would loop forever.
    const std::size_t mid = high - (high - low) / 2;
    std::size_t total = 0;
    for (const std::size_t n : speakers) total += std::min(n, mid);
    if (total <= maxVoices) low = mid;
    else high = mid - 1;
  }
  // With more models than maxVoices even a quota of 1 exceeds the limit; each model still keeps
  // one speaker.
  return std::max<std::size_t>(low, 1);
}

std::string shownName(const std::string& untrusted) {
  std::string out;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < untrusted.size() && characters < kMaxShownCharacters;) {
    const auto lead = static_cast<unsigned char>(untrusted[i]);
    // The lead byte's high bits give the sequence length; 0 marks a stray continuation byte or an
    // invalid lead.
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    bool whole = length > 0 && i + length <= untrusted.size();
    std::uint32_t cp = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t k = 1; whole && k < length; ++k) {
      const auto c = static_cast<unsigned char>(untrusted[i + k]);
      whole = (c & 0xC0) == 0x80;
      cp = cp << 6 | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no characters.
    static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // For example C0 AF decodes to 0x2F, below the 0x80 a two-byte form must reach, so it is
    // dropped.
    if (!whole || cp < kLeast[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      // Moves on by one byte, not by the claimed length, so a good character after a broken lead
      // survives: of E4 41 the "A" is kept.
      ++i;
      continue;
    }
    // Controls, and the format characters that reorder or hide text
    // (U+200B..U+200F, U+202A..U+202E, U+2066..U+2069, U+FEFF).
    const bool hidden = cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || (cp >= 0x200B && cp <= 0x200F) ||
                        (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF;
    // Hidden characters are skipped without counting towards the limit.
    if (!hidden) {
      out.append(untrusted, i, length);
      ++characters;
    }
    i += length;
  }
  return out;
}

std::vector<NeuralSpeaker> neuralSpeakers(const std::string& folderName, const VoiceFolderLayout& layout,
                                          const OnnxMetadata& metadata) {
  const int count = neuralSpeakerCount(metadata);
  std::vector<std::string> names;
  std::istringstream list(metadataValue(metadata, "speaker_names"));
  // Empty fields are kept, so that a name's position in the list remains its speaker id.
  for (std::string name; std::getline(list, name, ',');) names.push_back(name);
  const std::string language = languageName(metadataValue(metadata, "language"));
  const std::string kind = " (" + kindName(layout, metadata) + ")";

  struct Labelled {
    std::string label;  // language and sex
    int number = 0;
  };
  std::vector<Labelled> labels(static_cast<std::size_t>(count));
  // Sizes are final only after the first loop, and a label gets its number only if its group has
  // several members; hence two passes. Two 中文女声 and one 中文男声 become "中文女声 1", "中文女声 2" and "中文男声".
  std::map<std::string, int> groupSizes;
  for (int id = 0; id < count; ++id) {
    std::string lang = language, sex;
    if (layout.family == VoiceModelFamily::Kokoro && static_cast<std::size_t>(id) < names.size()) {
      kokoroSpeaker(names[static_cast<std::size_t>(id)], lang, sex);
    }
    std::string label = lang.empty() ? shownName(folderName) : lang + sex;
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
