// vexlora-engine: the speech synthesizers, in a process of their own so that
// a fault inside them never takes the program down. Frames only on stdout,
// diagnostics on stderr; ends when the program closes stdin. With --pinyin it
// writes the Mandarin reading of a text instead (PinyinMode.h), with
// --dictionary-problems the unusable lines of the user's pronunciation
// dictionary (DictionaryCheckMode.h).
//
// --jobs N: every request is cut into pieces rendered by N helper processes
// at once (this executable again, run with --helper: PieceServer.h), with the
// same audio for any N. For files; reading aloud starts sooner without.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

#include "DictionaryCheckMode.h"
#include "EngineProtocol.h"
#include "EspeakLibrary.h"
#include "FrameWriter.h"
#include "PieceServer.h"
#include "PinyinMode.h"
#include "RequestLoop.h"
#include "RequestQueue.h"
#include "StdinReader.h"
#include "VoiceCatalog.h"

using namespace Vexlora::Engine;

namespace {

constexpr int kMaxJobs = 16;

// A count of processes from 1 to kMaxJobs, or 0.
int jobCount(const char* text) {
  if (!text) return 0;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && n >= 1 && n <= kMaxJobs ? static_cast<int>(n) : 0;
}

// Loading that fails here is told to the request that needs the voice. A
// natural voice comes first only without espeak-ng; its model can take
// seconds to load and is left to the request.
void prepareFirstVoice(const VoiceCatalog& voices) {
  voices.finishPreparing();
  Synthesizer* first = voices.synthesizer(0);
  if (!first || voices.info(0).id.rfind("neural:", 0) == 0) return;
  try {
    first->loadVoice();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vexlora-engine: %s\n", e.what());
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  std::signal(SIGPIPE, SIG_IGN);
  if (argc == 2 && std::string_view(argv[1]) == "--pinyin") return printPinyin();
  if (argc == 2 && std::string_view(argv[1]) == "--dictionary-problems") return printDictionaryProblems();
  RequestLoop::Options options;
  bool helper = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (arg == "--helper") {
      helper = true;
    } else if (arg == "--jobs" && i + 1 < argc && jobCount(argv[i + 1]) > 0) {
      options.jobs = jobCount(argv[++i]);
    } else {
      std::fprintf(stderr, "vexlora-engine: unknown argument %s (use --pinyin, --dictionary-problems or --jobs 1..%d)\n", argv[i], kMaxJobs);
      return 2;
    }
  }
  // Keep the frame channel to ourselves: anything a library prints to stdout
  // goes to stderr instead.
  const int frames = ::dup(STDOUT_FILENO);
  if (frames < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    std::perror("vexlora-engine: dup");
    return 1;
  }
  // Helpers started later must not hold the program's channel open.
  ::fcntl(frames, F_SETFD, FD_CLOEXEC);
  // A file's audio flows at hundreds of megabytes a minute: a pipe larger
  // than the usual 64 KB spares both sides most of their switches (best
  // effort; the program's channel may be something else than a pipe).
  if (!helper) ::fcntl(frames, F_SETPIPE_SZ, 1024 * 1024);
  FrameWriter out(frames);

  std::unique_ptr<EspeakLibrary> espeak;
  try {
    // A helper renders pieces of a file: its audio goes in chunks of a
    // second, a tenth of the frames and callbacks of 0.1 s.
    espeak = std::make_unique<EspeakLibrary>(helper ? 1000 : 100);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vexlora-engine: %s; only the Flite voices are offered\n", e.what());
  }
  // The first message goes out before the voice folders are looked at: no
  // folder there, however large or hostile, keeps the program waiting for
  // a sign of life. Requests wait in the pipe until the whole list is out.
  VoiceCatalog voices(espeak.get());
  try {
    out.write(Vexlora::EngineProtocol::encode(Vexlora::EngineProtocol::HelloMessage{voices.infos()}));
    // A helper renders pieces of espeak-ng and flite voices only: it need
    // not look through the voice folders (the engine finds its voices by id).
    if (!helper) voices.addNeuralVoices();
    // The program sends its first reading as soon as it has the list: the
    // voice it most often starts with (the first) is made ready before the
    // list goes out, so that reading is not kept waiting for the lexicon
    // still being built in the background or for espeak-ng's dictionary.
    // An engine that exports loads its voices in its helpers instead.
    if (!helper && options.jobs == 0) prepareFirstVoice(voices);
    out.write(Vexlora::EngineProtocol::encodeVoices(Vexlora::EngineProtocol::HelloMessage{voices.infos()}));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vexlora-engine: %s\n", e.what());
    return 1;
  }

  if (helper) {
    PieceServer(voices, out, STDIN_FILENO).run();
    return 0;
  }
  RequestQueue queue;
  StdinReader reader(STDIN_FILENO, queue, out);
  reader.start();
  RequestLoop(queue, out, voices, options).run();
}
