// Whether a neural model fits in the memory the engine can still get, checked
// before the model is loaded. A model too large for the machine would
// otherwise fail deep inside ONNX Runtime with an allocation error, or have
// the engine killed by the kernel midway; checked first, its request fails
// with words a user can act on and the engine goes on with the other voices.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "VoiceFolderLayout.h"

namespace Vexlora::Engine {

// What loading takes: sherpa-onnx reads each model file into memory whole,
// ONNX Runtime parses it into a graph with its own copy of the weights and
// then sets up the session; the peak is about twice the files plus a fixed
// share for the runtime itself (measured: a model file of 256 MB peaks at
// 571 MB resident in the engine; this estimate gives 576 MB).
std::uint64_t modelLoadBytes(const std::string& folder, const VoiceFolderLayout& layout);

// How much more memory this process can get, and what bounds it.
struct MemoryRoom {
  std::uint64_t bytes = 0;
  bool processLimit = false;  // the process's own address space limit (ulimit -v), not the machine
};
// The smaller of the machine's available memory (MemAvailable) and what is
// left under the process's address space limit; nothing when neither can be
// read.
std::optional<MemoryRoom> memoryRoom();

// Throws a RequestFailure (VoiceModel; ModelEngineMemory or ModelHostMemory
// with the bytes needed and left) when loading the model needs more memory
// than memoryRoom() leaves.
void checkModelFitsInMemory(const std::string& folder, const VoiceFolderLayout& layout);

}  // namespace Vexlora::Engine
