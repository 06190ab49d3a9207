// vexlora-fake-engine: speaks the engine's wire format and plays a script
// instead of synthesizing, so that tests can drive the program's side through
// exactly the sequence of frames, delays, garbage and exits they need.
//
// The script comes in VEXLORA_FAKE_ENGINE_SCRIPT, one command a line:
//   hello [ID:RATE ...]   Hello and Voices with these voices (default mandarin:22050)
//   speak                 read frames until a Speak arrives; it becomes the
//                         current request
//   begin                 Begin of the current request
//   audio N [VALUE]       N samples (default value 1000), sent only as credit
//                         allows, in chunks of at most 4096; stops early when
//                         the current request is cancelled
//   word OFFSET POS LEN   a Word of the current request
//   done                  Done: "cancelled" when a Cancel for the current
//                         request has come, "rendered" otherwise
//   failed TEXT           Failed of the current request as the engine sends an
//                         exception it knows nothing more of: the
//                         synthesizer's reason, "unexpected" and TEXT
//   failed-because R F|F  Failed with reason number R and the fields F
//   cancel-wait           read frames until the current request is cancelled
//   sleep MS              wait, reading nothing
//   working MS [EVERY]    wait as sleep does, sending an Audio frame without
//                         samples every EVERY ms (default 1000): still working
//   loading | loaded      Loading of the current request: its voice's model
//                         is being loaded, is loaded
//   garbage HEX           raw bytes
//   stderr TEXT           a line on stderr (the engine's last words)
//   exit CODE | crash | hang
//   serve                 from here on behave as a plain engine: every Speak
//                         gets Begin, 200 samples per text unit, one Word per
//                         unit and Done
// Lines "next-start" separate the scripts of successive starts of the engine
// within one test; the last script serves every later start. Starts are
// counted in the file VEXLORA_FAKE_ENGINE_LOG, which also receives a line for
// every frame the program sends ("speak 3 voice 0 rate 0 units 12",
// "cancel 3", "credit 4096").
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "EngineProtocol.h"

namespace EP = Vexlora::EngineProtocol;

namespace {

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

class FakeEngine {
 public:
  explicit FakeEngine(std::string logPath) : logPath_(std::move(logPath)) {}

  int startNumber() {
    std::ifstream in(logPath_);
    int starts = 0;
    for (std::string line; std::getline(in, line);) starts += line == "start";
    log("start");
    return starts;
  }

  void run(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      std::istringstream words(line);
      std::string command;
      words >> command;
      if (command.empty() || command[0] == '#') continue;
      if (command == "hello") {
        EP::HelloMessage hello;
        for (std::string voice; words >> voice;) {
          const auto colon = voice.find(':');
          hello.voices.push_back({voice.substr(0, colon), voice.substr(0, colon),
                                  static_cast<std::uint32_t>(std::stoul(voice.substr(colon + 1)))});
        }
        if (hello.voices.empty()) hello.voices.push_back({"mandarin", "普通话", 22050});
        send(EP::encode(hello));
        send(EP::encodeVoices(hello));
      } else if (command == "speak") {
        while (!takeSpeak()) readFrame();
      } else if (command == "begin") {
        send(EP::encode(EP::BeginMessage{current_}));
      } else if (command == "audio") {
        long count = 0, value = 1000;
        words >> count >> value;
        sendAudio(count, static_cast<std::int16_t>(value));
      } else if (command == "word") {
        EP::WordEvent w{current_, 0, 0, 0};
        words >> w.sampleOffset >> w.textPosition >> w.textLength;
        send(EP::encode(w));
      } else if (command == "done") {
        send(EP::encode(EP::DoneMessage{current_, cancelled_ ? EP::DoneStatus::Cancelled : EP::DoneStatus::Rendered}));
      } else if (command == "failed") {
        std::string text;
        std::getline(words >> std::ws, text);
        send(EP::encode(EP::FailedMessage{current_, EP::FailureReason::Synthesis, {EP::FailureDetail::Unexpected, text}}));
      } else if (command == "failed-because") {
        int reason = 0;
        std::string fields;
        words >> reason >> std::ws;
        std::getline(words, fields);
        EP::FailedMessage failed{current_, static_cast<EP::FailureReason>(reason), {}};
        for (std::size_t start = 0; start <= fields.size();) {
          const std::size_t bar = std::min(fields.find('|', start), fields.size());
          failed.fields.push_back(fields.substr(start, bar - start));
          start = bar + 1;
        }
        send(EP::encode(failed));
      } else if (command == "cancel-wait") {
        while (!cancelled_) readFrame();
      } else if (command == "sleep") {
        int ms = 0;
        words >> ms;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      } else if (command == "working") {
        // A slow start of the request (a model loading): an Audio frame
        // without samples every interval, reading nothing meanwhile.
        int ms = 0, every = 1000;
        words >> ms >> every;
        const std::int16_t none = 0;
        for (int waited = 0; waited < ms; waited += every) {
          std::this_thread::sleep_for(std::chrono::milliseconds(std::min(every, ms - waited)));
          send(EP::encodeAudio(current_, &none, 0));
        }
      } else if (command == "loading" || command == "loaded") {
        send(EP::encode(EP::LoadingMessage{current_, command == "loading" ? EP::LoadingStage::Started : EP::LoadingStage::Loaded}));
      } else if (command == "garbage") {
        std::string hex, bytes;
        words >> hex;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        send(bytes);
      } else if (command == "stderr") {
        std::string text;
        std::getline(words >> std::ws, text);
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
      } else if (command == "exit") {
        int code = 0;
        words >> code;
        std::_Exit(code);
      } else if (command == "crash") {
        std::abort();
      } else if (command == "hang") {
        for (;;) ::pause();
      } else if (command == "serve") {
        serve();
      } else {
        std::fprintf(stderr, "vexlora-fake-engine: unknown command %s\n", command.c_str());
        std::_Exit(90);
      }
    }
    // Like the real engine: end when the program closes its end.
    for (;;) readFrame();
  }

 private:
  void log(const std::string& line) {
    std::ofstream out(logPath_, std::ios::app);
    out << line << '\n';
  }

  void send(const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) std::_Exit(1);
      done += static_cast<std::size_t>(n);
    }
  }

  // Reads and handles one frame from the program; ends the process at the
  // end of input or on a frame it cannot parse.
  void readFrame() {
    for (;;) {
      if (auto frame = parser_.next()) {
        handle(EP::decodeToEngine(*frame));
        return;
      }
      char buf[65536];
      const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) std::_Exit(0);
      parser_.feed(buf, static_cast<std::size_t>(n));
    }
  }

  void handle(EP::ToEngine message) {
    if (auto* speak = std::get_if<EP::SpeakRequest>(&message)) {
      log("speak " + std::to_string(speak->request) + " voice " + std::to_string(speak->voice) + " rate " +
          std::to_string(speak->rate) + " units " + std::to_string(speak->text.size()));
      speaks_.push_back(std::move(*speak));
    } else if (auto* cancel = std::get_if<EP::CancelRequest>(&message)) {
      log("cancel " + std::to_string(cancel->request));
      cancels_.push_back(cancel->request);
      if (cancel->request == current_) cancelled_ = true;
    } else if (auto* credit = std::get_if<EP::CreditGrant>(&message)) {
      log("credit " + std::to_string(credit->bytes));
      credit_ += credit->bytes;
    }
  }

  bool takeSpeak() {
    if (speaks_.empty()) return false;
    const EP::SpeakRequest next = std::move(speaks_.front());
    speaks_.erase(speaks_.begin());
    current_ = next.request;
    units_ = next.text.size();
    cancelled_ = std::find(cancels_.begin(), cancels_.end(), current_) != cancels_.end();
    return true;
  }

  void sendAudio(long count, std::int16_t value) {
    const std::vector<std::int16_t> chunk(4096, value);
    while (count > 0 && !cancelled_) {
      if (credit_ <= 0) {
        readFrame();
        continue;
      }
      const long n = std::min<long>({count, 4096, static_cast<long>(std::max<std::int64_t>(credit_ / 2, 1))});
      send(EP::encodeAudio(current_, chunk.data(), static_cast<std::size_t>(n)));
      credit_ -= 2 * n;
      count -= n;
    }
  }

  [[noreturn]] void serve() {
    for (;;) {
      while (!takeSpeak()) readFrame();
      send(EP::encode(EP::BeginMessage{current_}));
      for (std::size_t i = 0; i < units_ && !cancelled_; ++i) {
        send(EP::encode(EP::WordEvent{current_, i * 200, static_cast<std::uint32_t>(i), 1}));
        sendAudio(200, 1000);
      }
      send(EP::encode(EP::DoneMessage{current_, cancelled_ ? EP::DoneStatus::Cancelled : EP::DoneStatus::Rendered}));
    }
  }

  std::string logPath_;
  EP::FrameParser parser_{EP::Direction::ToEngine};
  std::vector<EP::SpeakRequest> speaks_;
  std::vector<std::uint32_t> cancels_;
  std::uint32_t current_ = 0;
  std::size_t units_ = 0;
  bool cancelled_ = false;
  std::int64_t credit_ = 0;
};

}  // namespace

int main() {
  std::signal(SIGPIPE, SIG_IGN);
  FakeEngine engine(env("VEXLORA_FAKE_ENGINE_LOG").empty() ? "/dev/null" : env("VEXLORA_FAKE_ENGINE_LOG"));
  const int start = engine.startNumber();
  std::vector<std::vector<std::string>> scripts(1);
  std::istringstream script(env("VEXLORA_FAKE_ENGINE_SCRIPT"));
  for (std::string line; std::getline(script, line);) {
    if (line == "next-start") scripts.emplace_back();
    else scripts.back().push_back(line);
  }
  engine.run(scripts[std::min<std::size_t>(static_cast<std::size_t>(start), scripts.size() - 1)]);
}
