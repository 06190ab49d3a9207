#include "StdinReader.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <type_traits>
#include <variant>

#include "EngineProtocol.h"
#include "FrameWriter.h"
#include "IncomingFrames.h"
#include "RequestQueue.h"

namespace Vexlora::Engine {

namespace EP = EngineProtocol;

void StdinReader::start() {
  thread_ = std::thread([this] { run(); });
  thread_.detach();
}

void StdinReader::run() {
  try {
    readIncomingFrames(fd_, [this](const EP::Frame& frame) { dispatch(frame); });
    // The program closed its end (or is gone): nothing more will come, and
    // nobody reads what would still be synthesized.
    ::_exit(0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vexlora-engine: bad input from the program: %s\n", e.what());
    ::_exit(2);
  }
}

void StdinReader::dispatch(const EP::Frame& frame) {
  std::visit(
      [this](auto&& message) {
        using Message = std::decay_t<decltype(message)>;
        if constexpr (std::is_same_v<Message, EP::SpeakRequest>) {
          const std::uint32_t request = message.request;
          message.before = std::move(before_);
          before_.reset();
          if (!queue_.push(std::move(message))) {
            // The one in progress and those waiting.
            out_.write(EP::encode(EP::FailedMessage{request, EP::FailureReason::Busy,
                                                    {std::to_string(RequestQueue::kMaxWaiting + 1)}}));
          }
        } else if constexpr (std::is_same_v<Message, EP::CancelRequest>) {
          if (queue_.cancel(message.request)) out_.write(EP::encode(EP::DoneMessage{message.request, EP::DoneStatus::Cancelled}));
        } else if constexpr (std::is_same_v<Message, EP::ContextText>) {
          // Text longer than a frame comes in several; a text that starts
          // anew replaces what came before it.
          if (before_ && message.continues) {
            const std::size_t room = EP::kMaxContextUnits - std::min(EP::kMaxContextUnits, before_->text.size());
            before_->text.append(message.text, 0, std::min(room, message.text.size()));
          } else {
            before_ = std::move(message);
          }
        } else {
          queue_.addCredit(message.bytes);
        }
      },
      EP::decodeToEngine(frame));
}

}  // namespace Vexlora::Engine
