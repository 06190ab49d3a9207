/*
 * Weighs an estimate made from the model files' sizes against the kernel's memory figures and the
 * address space limit, and throws when the estimate is larger. Figures that cannot be read lean
 * towards letting the load go ahead.
 */
#include "ModelMemory.h"

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "EngineProtocol.h"

namespace Vexlora::Engine {

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;
// ONNX Runtime's own arenas and thread stacks while a session is set up.
constexpr std::uint64_t kRuntimeBytes = 64 * kMiB;

// A "Name:   123 kB" line of a /proc file, in bytes.
std::optional<std::uint64_t> procValue(const char* file, const std::string& name) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    // The colon is part of the match, so a longer name with the same start is passed over.
    if (line.compare(0, name.size() + 1, name + ':') != 0) continue;
    try {
      // stoull skips the blanks and stops before the unit: "123 kB" gives 123 * 1024 = 125952.
      return std::stoull(line.substr(name.size() + 1)) * 1024;
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::uint64_t fileSize(const std::string& folder, const std::string& file) {
  if (file.empty()) return 0;
  std::error_code error;
  // With an error_code a missing file does not throw; it counts as 0 bytes.
  const auto size = std::filesystem::file_size(folder + '/' + file, error);
  return error ? 0 : static_cast<std::uint64_t>(size);
}


}  // namespace

std::uint64_t modelLoadBytes(const std::string& folder, const VoiceFolderLayout& layout) {
  const std::uint64_t files =
      fileSize(folder, layout.model) + fileSize(folder, layout.vocoder) + fileSize(folder, layout.voices);
  return 2 * files + kRuntimeBytes;
}

std::optional<MemoryRoom> memoryRoom() {
  std::optional<MemoryRoom> room;
  if (const auto available = procValue("/proc/meminfo", "MemAvailable")) room = MemoryRoom{*available, false};
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    const std::uint64_t used = procValue("/proc/self/status", "VmSize").value_or(0);
    // The subtraction is unsigned and would wrap to a huge value if used exceeded the limit.
    const std::uint64_t left = limit.rlim_cur > used ? limit.rlim_cur - used : 0;
    // With 8 GiB available and a 4 GiB limit of which 1 GiB is used, the result is 3 GiB with
    // processLimit set; on a tie the machine's figure stays.
    if (!room || left < room->bytes) room = MemoryRoom{left, true};
  }
  return room;
}

void checkModelFitsInMemory(const std::string& folder, const VoiceFolderLayout& layout) {
  const auto room = memoryRoom();
  if (!room) return;  // nothing to go by: ONNX Runtime's own failure says it
  const std::uint64_t needed = modelLoadBytes(folder, layout);
  if (needed <= room->bytes) return;
  namespace EP = EngineProtocol;
  throw EP::RequestFailure(EP::FailureReason::VoiceModel,
                           {room->processLimit ? EP::FailureDetail::ModelEngineMemory : EP::FailureDetail::ModelHostMemory,
                            std::to_string(needed), std::to_string(room->bytes)});
}

}  // namespace Vexlora::Engine
