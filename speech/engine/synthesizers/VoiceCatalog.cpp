#include "VoiceCatalog.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "EspeakLibrary.h"
#include "EspeakVoice.h"
#include "FliteVoice.h"
#include "LanguageNames.h"
#include "MandarinVoice.h"
#ifdef VEXLORA_NEURAL
#include "NeuralVoices.h"
#endif

namespace Vexlora::Engine {

namespace {

constexpr const char* kEspeakSuffix = " (eSpeak NG)";
constexpr const char* kCantonese = "sit/yue";
// Natural voices listed at most: a few models with hundreds of speakers
// each; more would only make the chooser unusable and the list slow to send.
constexpr std::size_t kMaxNeuralVoices = 5000;

std::string basename(const std::string& identifier) {
  const std::size_t slash = identifier.rfind('/');
  return slash == std::string::npos ? identifier : identifier.substr(slash + 1);
}

// espeak-ng voices not offered: MBROLA voices (not installed), raw Mandarin
// (reads characters as spelled-out pinyin; the composed Mandarin voice
// replaces it), the romanisation-only variants (read Latin words as pinyin or
// jyutping: confusing next to the voices that read them as English), Hakka
// (reads every character as "Chinese letter"), and Cantonese, listed second.
bool isLeftOut(const std::string& identifier) {
  if (identifier.rfind("mb/", 0) == 0) return true;
  static const std::set<std::string> leftOut = {"sit/cmn", "sit/cmn-Latn-pinyin", "sit/yue-Latn-jyutping", "sit/hak",
                                               kCantonese};
  return leftOut.count(identifier) > 0;
}

}  // namespace

VoiceCatalog::VoiceCatalog(EspeakLibrary* espeak) {
  // espeak-ng reads every voice file again for each listing: once is enough.
  const std::vector<EspeakLibrary::Voice> listed = espeak ? espeak->voices() : std::vector<EspeakLibrary::Voice>{};
  if (espeak) addEspeakVoices(*espeak, listed, true);
  addFliteVoices();
  if (espeak) addEspeakVoices(*espeak, listed, false);
}

VoiceCatalog::~VoiceCatalog() = default;

void VoiceCatalog::addNeuralVoices() {
#ifdef VEXLORA_NEURAL
  std::vector<NeuralVoiceEntry> found = findNeuralVoices(kMaxNeuralVoices);
  // Names come from the models' files: however many speakers they claim,
  // the list must still go out in one frame. When it would not, every model
  // keeps its first speakers and the models with most lose their last.
  std::size_t listed = EngineProtocol::kVoiceListOverhead;
  for (const Entry& e : entries_) listed += EngineProtocol::listedSize(e.info);
  std::vector<std::size_t> byRank(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) byRank[i] = i;
  std::stable_sort(byRank.begin(), byRank.end(), [&](std::size_t a, std::size_t b) { return found[a].speaker < found[b].speaker; });
  std::vector<bool> fits(found.size(), false);
  std::size_t left = 0;
  std::size_t taken = 0;
  for (const std::size_t i : byRank) {
    const std::size_t size = EngineProtocol::listedSize(found[i].info);
    if (size > EngineProtocol::kMaxFrameSize - listed || taken == kMaxNeuralVoices) {
      ++left;
      continue;
    }
    listed += size;
    ++taken;
    fits[i] = true;
  }
  if (left > 0) std::fprintf(stderr, "vexlora-engine: %zu natural voices left out: the voice list is full (at most %zu, and one frame)\n", left,
                             kMaxNeuralVoices);
  // The natural voices the user installed come right after Mandarin.
  auto at = entries_.begin() + (!entries_.empty() && entries_.front().info.id == "mandarin" ? 1 : 0);
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (fits[i]) at = entries_.insert(at, {std::move(found[i].info), std::move(found[i].synthesizer)}) + 1;
  }
#endif
}

void VoiceCatalog::addEspeakVoices(EspeakLibrary& espeak, std::vector<EspeakLibrary::Voice> voices, bool front) {
  auto has = [&voices](const std::string& identifier) {
    return std::any_of(voices.begin(), voices.end(), [&](const auto& v) { return v.identifier == identifier; });
  };
  const std::uint32_t rate = espeak.sampleRate();
  if (front) {
    if (has("sit/cmn-Latn-pinyin") && has("gmw/en")) {
      entries_.push_back({{"mandarin", std::string("普通话") + kEspeakSuffix, rate}, std::make_unique<MandarinVoice>(espeak)});
    }
    if (has(kCantonese)) {
      entries_.push_back({{"espeak:yue", std::string("粤语") + kEspeakSuffix, rate}, std::make_unique<EspeakVoice>(espeak, kCantonese)});
    }
    return;
  }
  // By language code ("af", "am", ... "en", "en-029", ...), then identifier.
  std::sort(voices.begin(), voices.end(), [](const auto& a, const auto& b) {
    const std::string ka = basename(a.identifier), kb = basename(b.identifier);
    return ka != kb ? ka < kb : a.identifier < b.identifier;
  });
  for (const EspeakLibrary::Voice& v : voices) {
    if (isLeftOut(v.identifier)) continue;
    entries_.push_back({{"espeak:" + basename(v.identifier), chineseLanguageName(v.identifier, v.name) + kEspeakSuffix, rate},
                        std::make_unique<EspeakVoice>(espeak, v.identifier)});
  }
}

void VoiceCatalog::addFliteVoices() {
  struct Known {
    const char* id;
    const char* description;
    const char* fliteName;
    std::uint32_t sampleRate;
  };
  static const Known known[] = {
      {"flite:slt", "英语（美国）女声 slt (Flite)", "cmu_us_slt", 16000},
      {"flite:rms", "英语（美国）男声 rms (Flite)", "cmu_us_rms", 16000},
      {"flite:awb", "英语（苏格兰口音）男声 awb (Flite)", "cmu_us_awb", 16000},
      {"flite:kal16", "英语（美国）男声 kal16 (Flite)", "cmu_us_kal16", 16000},
      {"flite:kal", "英语（美国）男声 kal，8 kHz (Flite)", "cmu_us_kal", 8000},
  };
  for (const Known& k : known) {
    entries_.push_back({{k.id, k.description, k.sampleRate}, std::make_unique<FliteVoice>(k.fliteName, k.sampleRate)});
  }
}

std::vector<EngineProtocol::VoiceInfo> VoiceCatalog::infos() const {
  std::vector<EngineProtocol::VoiceInfo> out;
  out.reserve(entries_.size());
  for (const Entry& e : entries_) out.push_back(e.info);
  return out;
}

Synthesizer* VoiceCatalog::synthesizer(std::uint32_t index) const {
  return index < entries_.size() ? entries_[index].synthesizer.get() : nullptr;
}

void VoiceCatalog::finishPreparing() const {
  for (const auto& entry : entries_) {
    if (entry.synthesizer) entry.synthesizer->finishPreparing();
  }
}

}  // namespace Vexlora::Engine
