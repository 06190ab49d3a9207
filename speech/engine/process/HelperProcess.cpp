#include "HelperProcess.h"

#include "WriteFully.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

namespace Vexlora::Engine {

namespace EP = EngineProtocol;

namespace {
constexpr int kPipeBytes = 1024 * 1024;

// With errno still as the failed call left it.
[[noreturn]] void cannotStart() {
  namespace EP = EngineProtocol;
  throw EP::RequestFailure(EP::FailureReason::RenderProcess, {EP::FailureDetail::RenderStart, std::strerror(errno)});
}
}  // namespace

HelperProcess::HelperProcess(const std::string& dictionaryPath) {
  int in[2];
  int out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) cannotStart();
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    cannotStart();
  }
  // Everything the child needs is prepared before fork: after it only
  // async-signal-safe calls are allowed (the engine has other threads).
  const pid_t parent = ::getpid();
  char exe[] = "/proc/self/exe";
  char name[] = "vexlora-engine";
  char mode[] = "--helper";
  char* argv[] = {name, mode, nullptr};
  // Symbols bound at start: the helper forks a process per piece, and each
  // would otherwise look up the same symbols again on first use.
  std::vector<char*> env;
  constexpr std::string_view kDictionary = "VEXLORA_DICTIONARY=";
  for (char** e = environ; *e; ++e) {
    if (dictionaryPath.empty() || std::string_view(*e).rfind(kDictionary, 0) != 0) env.push_back(*e);
  }
  char bindNow[] = "LD_BIND_NOW=1";
  env.push_back(bindNow);
  std::string dictionary = std::string(kDictionary) + dictionaryPath;
  if (!dictionaryPath.empty()) env.push_back(dictionary.data());
  env.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);  // the engine ended before prctl
    if (::dup2(in[0], STDIN_FILENO) < 0 || ::dup2(out[1], STDOUT_FILENO) < 0) ::_exit(1);
    ::execve(exe, argv, env.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  toHelper_ = in[1];
  fromHelper_ = out[0];
  if (pid_ < 0) {
    ::close(toHelper_);
    ::close(fromHelper_);
    cannotStart();
  }
  ::fcntl(fromHelper_, F_SETFL, ::fcntl(fromHelper_, F_GETFL) | O_NONBLOCK);
  // Audio comes at hundreds of megabytes a minute: a pipe larger than the
  // usual 64 KB spares both processes most of their switches. Best effort.
  ::fcntl(fromHelper_, F_SETPIPE_SZ, kPipeBytes);
}

HelperProcess::~HelperProcess() {
  kill();
  ::close(toHelper_);
  ::close(fromHelper_);
}

void HelperProcess::kill() {
  alive_ = false;
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

std::optional<std::uint32_t> HelperProcess::voiceIndex(const std::string& id) const {
  for (std::size_t i = 0; i < voiceIds_.size(); ++i) {
    if (voiceIds_[i] == id) return static_cast<std::uint32_t>(i);
  }
  return std::nullopt;
}

bool HelperProcess::send(const std::string& frame) {
  if (!alive_) return false;
  if (writeFully(toHelper_, frame.data(), frame.size(), nullptr) < frame.size()) kill();
  return alive_;
}

bool HelperProcess::read(std::vector<EP::Frame>& frames) {
  if (!alive_) return false;
  char buf[64 * 1024];
  try {
    for (;;) {
      const ssize_t n = ::read(fromHelper_, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
      if (n <= 0) {
        kill();
        return false;
      }
      parser_.feed(buf, static_cast<std::size_t>(n));
      while (auto frame = parser_.next()) {
        if (frame->type == EP::FrameType::Hello) {
          continue;  // alive; the voices follow
        } else if (frame->type == EP::FrameType::Voices) {
          for (const EP::VoiceInfo& v : EP::decodeHello(frame->payload).voices) voiceIds_.push_back(v.id);
        } else {
          frames.push_back(std::move(*frame));
        }
      }
      if (static_cast<std::size_t>(n) < sizeof buf) return true;
    }
  } catch (const EP::ProtocolError& e) {
    std::fprintf(stderr, "vexlora-engine: bad output from a helper: %s\n", e.what());
    kill();
    return false;
  }
}

}  // namespace Vexlora::Engine
