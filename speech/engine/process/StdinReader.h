// The reader thread: parses the program's frames from stdin and hands them to
// the RequestQueue. End of input or a frame it cannot trust ends the process.
#pragma once

#include <optional>
#include <string>
#include <thread>

#include "EngineProtocol.h"

namespace Vexlora::Engine {

class FrameWriter;
class RequestQueue;

class StdinReader {
 public:
  StdinReader(int fd, RequestQueue& queue, FrameWriter& out) : fd_(fd), queue_(queue), out_(out) {}
  // Starts the thread; it never returns control, it ends the process.
  void start();

 private:
  [[noreturn]] void run();
  void dispatch(const EngineProtocol::Frame& frame);

  int fd_;
  RequestQueue& queue_;
  FrameWriter& out_;
  std::thread thread_;
  // Context frames since the last Speak; the next Speak takes them along.
  std::optional<EngineProtocol::ContextText> before_;
};

}  // namespace Vexlora::Engine
