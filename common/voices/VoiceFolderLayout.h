// Recognises the layout of a neural voice folder from the names of its files,
// as the published sherpa-onnx model archives unpack: VITS (Piper voices with
// espeak-ng-data/, Chinese models with lexicon.txt, rule FSTs and dict/,
// MeloTTS), Matcha (acoustic model + vocoder) and Kokoro (model + voices.bin).
// Pure file-name work: used by the engine to list voices and by the installer
// to check an archive before anything is written.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Vexlora::Engine {

enum class VoiceModelFamily { Vits, Matcha, Kokoro };

struct VoiceFolderLayout {
  VoiceModelFamily family = VoiceModelFamily::Vits;
  // Paths relative to the folder, '/' between components; empty when absent.
  std::string model;    // VITS model, Matcha acoustic model, Kokoro model
  std::string vocoder;  // Matcha
  std::string voices;   // Kokoro voices.bin
  std::string tokens;
  std::vector<std::string> lexicons;  // lexicon.txt, or Kokoro's lexicon-*.txt
  std::string espeakData;             // espeak-ng-data
  std::string dictDir;                // dict (jieba)
  std::vector<std::string> ruleFsts;  // in the order they are applied
  std::vector<std::string> ruleFars;
  bool operator==(const VoiceFolderLayout&) const = default;
};

// The layout of a folder holding files (relative paths, '/' between
// components; a folder's files name the folder: "espeak-ng-data/phontab"),
// or nullopt when it is no voice of a known kind.
std::optional<VoiceFolderLayout> recogniseVoiceFolder(const std::vector<std::string>& files);

// The short name of a family for the voice list: "VITS", "Matcha", "Kokoro".
const char* familyName(VoiceModelFamily family);

}  // namespace Vexlora::Engine
