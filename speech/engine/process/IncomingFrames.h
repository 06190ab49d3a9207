// Reads the frames the engine is sent (program to engine) from a descriptor,
// as they come, until the other end closes it.
#pragma once

#include <functional>

#include "EngineProtocol.h"

namespace Vexlora::Engine {

// Hands each whole frame to onFrame, in order. Returns when the descriptor
// reaches its end (or cannot be read); throws EngineProtocol::ProtocolError
// on a frame it cannot trust, and whatever onFrame throws.
void readIncomingFrames(int fd, const std::function<void(const EngineProtocol::Frame&)>& onFrame);

}  // namespace Vexlora::Engine
