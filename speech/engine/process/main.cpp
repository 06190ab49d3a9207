// vexlora-engine: the speech synthesizers, in a process of their own so that
// a fault inside them never takes the program down. Frames only on stdout,
// diagnostics on stderr; ends when the program closes stdin. With --pinyin it
// writes the Mandarin reading of a text instead (PinyinMode.h).
#include <csignal>
#include <cstdio>
#include <memory>
#include <string_view>
#include <unistd.h>

#include "EngineProtocol.h"
#include "EspeakLibrary.h"
#include "FrameWriter.h"
#include "PinyinMode.h"
#include "RequestLoop.h"
#include "RequestQueue.h"
#include "StdinReader.h"
#include "VoiceCatalog.h"

using namespace Vexlora::Engine;

int main(int argc, char* argv[]) {
  std::signal(SIGPIPE, SIG_IGN);
  if (argc == 2 && std::string_view(argv[1]) == "--pinyin") return printPinyin();
  // Keep the frame channel to ourselves: anything a library prints to stdout
  // goes to stderr instead.
  const int frames = ::dup(STDOUT_FILENO);
  if (frames < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    std::perror("vexlora-engine: dup");
    return 1;
  }
  FrameWriter out(frames);

  std::unique_ptr<EspeakLibrary> espeak;
  try {
    espeak = std::make_unique<EspeakLibrary>();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vexlora-engine: %s; only the Flite voices are offered\n", e.what());
  }
  const VoiceCatalog voices(espeak.get());
  out.write(Vexlora::EngineProtocol::encode(Vexlora::EngineProtocol::HelloMessage{voices.infos()}));

  RequestQueue queue;
  StdinReader reader(STDIN_FILENO, queue, out);
  reader.start();
  RequestLoop(queue, out, voices).run();
}
