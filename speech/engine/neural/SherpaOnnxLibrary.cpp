#include "SherpaOnnxLibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "EngineProtocol.h"

namespace Vexlora::Engine {

namespace {

namespace EP = EngineProtocol;

constexpr const char* kLibrary = "libsherpa-onnx-c-api.so";

// Installed, the library lies beside the engine; in the build tree it is
// taken from where CMake found it. Absolute paths, never a search: nothing
// in the current folder or LD_LIBRARY_PATH is loaded by accident. Its own
// RPATH ($ORIGIN) finds ONNX Runtime beside it.
std::string libraryPath() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path beside = self.parent_path() / kLibrary;
    if (std::filesystem::exists(beside, ec)) return beside.string();
  }
  return std::string(VEXLORA_SHERPA_ONNX_DIR) + "/" + kLibrary;
}

void* openLibrary() {
  const std::string path = libraryPath();
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    throw EP::RequestFailure(EP::FailureReason::VoiceModel, {EP::FailureDetail::RuntimeMissing, why ? std::string(why) : path});
  }
  return handle;
}

template <typename F>
F* resolve(void* handle, const char* name) {
  void* symbol = ::dlsym(handle, name);
  if (!symbol) {
    throw EP::RequestFailure(EP::FailureReason::VoiceModel, {EP::FailureDetail::RuntimeSymbol, name});
  }
  return reinterpret_cast<F*>(symbol);
}

}  // namespace

SherpaOnnxLibrary::SherpaOnnxLibrary() {
  // Never closed: ONNX Runtime keeps threads and static state for the rest
  // of the process.
  void* handle = openLibrary();
  versionString = resolve<SherpaOnnxGetVersionStrFn>(handle, "SherpaOnnxGetVersionStr");
  const std::string version = versionString();
  // The config structs are laid out as in this one release: calling any
  // other with them would read garbage.
  if (version != kVersion) {
    throw EP::RequestFailure(EP::FailureReason::VoiceModel, {EP::FailureDetail::RuntimeVersion, version, kVersion});
  }
  createTts = resolve<SherpaOnnxCreateOfflineTtsFn>(handle, "SherpaOnnxCreateOfflineTts");
  destroyTts = resolve<SherpaOnnxDestroyOfflineTtsFn>(handle, "SherpaOnnxDestroyOfflineTts");
  sampleRate = resolve<SherpaOnnxOfflineTtsSampleRateFn>(handle, "SherpaOnnxOfflineTtsSampleRate");
  numSpeakers = resolve<SherpaOnnxOfflineTtsNumSpeakersFn>(handle, "SherpaOnnxOfflineTtsNumSpeakers");
  generate = resolve<SherpaOnnxOfflineTtsGenerateWithConfigFn>(handle, "SherpaOnnxOfflineTtsGenerateWithConfig");
  destroyAudio = resolve<SherpaOnnxDestroyOfflineTtsGeneratedAudioFn>(handle, "SherpaOnnxDestroyOfflineTtsGeneratedAudio");
}

const SherpaOnnxLibrary& SherpaOnnxLibrary::get() {
  // The first failure is kept: the library is not looked for again on
  // every request.
  static std::unique_ptr<EP::RequestFailure> failure;
  static std::unique_ptr<SherpaOnnxLibrary> library;
  if (library) return *library;
  if (failure) throw *failure;
  try {
    library.reset(new SherpaOnnxLibrary());
  } catch (const EP::RequestFailure& e) {
    failure = std::make_unique<EP::RequestFailure>(e);
    throw;
  }
  return *library;
}

}  // namespace Vexlora::Engine
