#include "SherpaOnnxLibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace Vexlora::Engine {

namespace {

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
    throw std::runtime_error("找不到自然语音的运行库 sherpa-onnx（" + (why ? std::string(why) : path) +
                             "）。请运行 scripts/install-deps.sh 安装后重新构建。");
  }
  return handle;
}

template <typename F>
F* resolve(void* handle, const char* name) {
  void* symbol = ::dlsym(handle, name);
  if (!symbol) {
    throw std::runtime_error(std::string("自然语音的运行库 sherpa-onnx 缺少函数 ") + name + "，与本程序不配套。");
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
    throw std::runtime_error("自然语音的运行库 sherpa-onnx 版本为 " + version + "，本程序需要 " + kVersion +
                             "。请用 scripts/install-deps.sh 安装配套的版本。");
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
  static std::string failure;
  static std::unique_ptr<SherpaOnnxLibrary> library;
  if (library) return *library;
  if (!failure.empty()) throw std::runtime_error(failure);
  try {
    library.reset(new SherpaOnnxLibrary());
  } catch (const std::exception& e) {
    failure = e.what();
    throw;
  }
  return *library;
}

}  // namespace Vexlora::Engine
