/*
 * Turns the byte stream from the program into calls on the request queue, on a detached thread of
 * its own. Bytes go from read() through the frame parser to dispatch(), in order of arrival.
 * Nothing returns from the loop: it ends the whole process, with status 0 when input ends or fails
 * and 2 on an exception.
 */
#include "StdinReader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "EngineProtocol.h"
#include "FrameWriter.h"
#include "RequestQueue.h"

namespace Vexlora::Engine {

namespace EP = EngineProtocol;

void StdinReader::start() {
  thread_ = std::thread([this] { run(); });
  thread_.detach();
}

void StdinReader::run() {
  EP::FrameParser parser;
  char buf[64 * 1024];
  try {
    for (;;) {
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      // A signal can interrupt read(); without this check it would pass for the end of input.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // The program closed its end (or is gone): nothing more will come,
        // and nobody reads what would still be synthesized.
        ::_exit(0);
      }
      // One read can bring several frames, so the parser is emptied before read() blocks again.
      parser.feed(buf, static_cast<std::size_t>(n));
      while (auto frame = parser.next()) dispatch(*frame);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vexlora-engine: bad input from the program: %s\n", e.what());
    ::_exit(2);
  }
}

void StdinReader::dispatch(const EP::Frame& frame) {
  switch (frame.type) {
    case EP::FrameType::Speak:
      queue_.push(EP::decodeSpeak(frame.payload));
      return;
    case EP::FrameType::Cancel: {
      EP::PayloadReader in(frame.payload);
      const std::uint32_t request = in.u32();
      in.expectEnd();
      // Done is sent from here only when cancel() returns true.
      if (queue_.cancel(request)) out_.write(EP::encodeDone(request, true));
      return;
    }
    case EP::FrameType::Credit: {
      EP::PayloadReader in(frame.payload);
      const std::uint32_t bytes = in.u32();
      in.expectEnd();
      queue_.addCredit(bytes);
      return;
    }
    default:
      throw EP::ProtocolError("frame type not meant for the engine");
  }
}

}  // namespace Vexlora::Engine
