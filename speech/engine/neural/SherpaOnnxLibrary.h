// sherpa-onnx's C library (with ONNX Runtime beside it), loaded into the
// engine when a neural voice is first used, so that the engine starts as
// fast as before and runs without it. Only the release whose declarations
// SherpaOnnxApi.h holds is accepted.
#pragma once

#include "SherpaOnnxApi.h"

namespace Vexlora::Engine {

class SherpaOnnxLibrary {
 public:
  static constexpr const char* kVersion = "1.13.4";

  // The library, loaded on the first call. Throws a RequestFailure
  // (VoiceModel, a runtime detail) when it is missing or of another
  // release; every later call throws the same.
  static const SherpaOnnxLibrary& get();

  SherpaOnnxGetVersionStrFn* versionString = nullptr;
  SherpaOnnxCreateOfflineTtsFn* createTts = nullptr;
  SherpaOnnxDestroyOfflineTtsFn* destroyTts = nullptr;
  SherpaOnnxOfflineTtsSampleRateFn* sampleRate = nullptr;
  SherpaOnnxOfflineTtsNumSpeakersFn* numSpeakers = nullptr;
  SherpaOnnxOfflineTtsGenerateWithConfigFn* generate = nullptr;
  SherpaOnnxDestroyOfflineTtsGeneratedAudioFn* destroyAudio = nullptr;

 private:
  SherpaOnnxLibrary();
};

}  // namespace Vexlora::Engine
