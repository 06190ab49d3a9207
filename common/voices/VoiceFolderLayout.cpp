#include "VoiceFolderLayout.h"

#include <algorithm>
#include <set>

namespace Vexlora::Engine {

namespace {

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
bool startsWith(const std::string& s, const std::string& head) { return s.rfind(head, 0) == 0; }

// Vocoders that Matcha archives are used with (vocos-22khz-univ.onnx,
// hifigan_v2.onnx, ...); they are downloaded separately and put beside the
// acoustic model.
bool isVocoder(const std::string& name) {
  return name.find("vocos") != std::string::npos || name.find("hifigan") != std::string::npos ||
         name.find("vocoder") != std::string::npos;
}

// Of several exports of one model the full-precision one is taken:
// "model.int8.onnx" only when there is no "model.onnx"; among different
// models "model.onnx" first, then the first by name.
std::string chooseModel(const std::vector<std::string>& onnx) {
  std::vector<std::string> full;
  for (const std::string& f : onnx) {
    if (!endsWith(f, ".int8.onnx") && !endsWith(f, ".fp16.onnx")) full.push_back(f);
  }
  const std::vector<std::string>& pool = full.empty() ? onnx : full;
  if (pool.empty()) return {};
  for (const std::string& f : pool) {
    if (f == "model.onnx") return f;
  }
  return *std::min_element(pool.begin(), pool.end());
}

// Text normalisation rules in the order sherpa-onnx's own examples apply
// them: phone numbers and dates before plain numbers, then the rest.
int fstRank(const std::string& name) {
  if (startsWith(name, "phone")) return 0;
  if (startsWith(name, "date")) return 1;
  if (startsWith(name, "number")) return 2;
  return 3;
}

}  // namespace

const char* familyName(VoiceModelFamily family) {
  switch (family) {
    case VoiceModelFamily::Vits: return "VITS";
    case VoiceModelFamily::Matcha: return "Matcha";
    case VoiceModelFamily::Kokoro: return "Kokoro";
  }
  return "";
}

std::optional<VoiceFolderLayout> recogniseVoiceFolder(const std::vector<std::string>& files) {
  std::set<std::string> top;      // files directly in the folder
  std::set<std::string> folders;  // folders directly in it that hold files
  for (const std::string& f : files) {
    const std::size_t slash = f.find('/');
    if (slash == std::string::npos) {
      top.insert(f);
    } else if (slash > 0) {
      folders.insert(f.substr(0, slash));
    }
  }
  if (!top.count("tokens.txt")) return std::nullopt;

  VoiceFolderLayout layout;
  layout.tokens = "tokens.txt";
  if (folders.count("espeak-ng-data")) layout.espeakData = "espeak-ng-data";
  if (folders.count("dict")) layout.dictDir = "dict";
  std::vector<std::string> onnx, vocoders, fsts;
  for (const std::string& f : top) {
    if (endsWith(f, ".onnx")) (isVocoder(f) ? vocoders : onnx).push_back(f);
    if (endsWith(f, ".fst")) fsts.push_back(f);
    if (endsWith(f, ".far")) layout.ruleFars.push_back(f);
  }
  std::stable_sort(fsts.begin(), fsts.end(), [](const auto& a, const auto& b) { return fstRank(a) < fstRank(b); });
  layout.ruleFsts = fsts;
  layout.model = chooseModel(onnx);
  if (layout.model.empty()) return std::nullopt;

  if (top.count("voices.bin")) {
    layout.family = VoiceModelFamily::Kokoro;
    layout.voices = "voices.bin";
    // Kokoro reads English through espeak-ng and Chinese through its
    // lexicons (lexicon-us-en.txt, lexicon-zh.txt, ...).
    if (layout.espeakData.empty()) return std::nullopt;
    for (const std::string& f : top) {
      if (startsWith(f, "lexicon") && endsWith(f, ".txt")) layout.lexicons.push_back(f);
    }
    return layout;
  }
  if (top.count("lexicon.txt")) layout.lexicons.push_back("lexicon.txt");
  // Without a lexicon or espeak-ng-data the text cannot be turned into tokens.
  if (layout.lexicons.empty() && layout.espeakData.empty()) return std::nullopt;
  if (!vocoders.empty()) {
    layout.family = VoiceModelFamily::Matcha;
    layout.vocoder = *std::min_element(vocoders.begin(), vocoders.end());
    return layout;
  }
  // A Matcha acoustic model without its vocoder cannot speak.
  if (startsWith(layout.model, "model-steps-")) return std::nullopt;
  layout.family = VoiceModelFamily::Vits;
  return layout;
}

}  // namespace Vexlora::Engine
