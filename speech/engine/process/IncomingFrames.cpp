/*
 * Reads a descriptor until it ends or fails and calls onFrame, on the reading thread, for each
 * parsed frame; one parser serves all reads, so a frame may span several.
 */
#include "IncomingFrames.h"

#include <unistd.h>

#include <cerrno>

namespace Vexlora::Engine {

void readIncomingFrames(int fd, const std::function<void(const EngineProtocol::Frame&)>& onFrame) {
  EngineProtocol::FrameParser parser(EngineProtocol::Direction::ToEngine);
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    parser.feed(buf, static_cast<std::size_t>(n));
    while (auto frame = parser.next()) onFrame(*frame);
  }
}

}  // namespace Vexlora::Engine
