/*
 * Reads all of stdin, prepares the text, gathers the sources of readings and writes the resulting
 * pinyin to stdout. The sources are only pointed to by ReadingSources, so the objects behind them
 * live in printPinyin until the output is written. Problems with the user's dictionary go to
 * stderr and do not stop the reading.
 */
#include "PinyinMode.h"

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "DocumentNames.h"
#include "EspeakCharacterReadings.h"
#include "EspeakLibrary.h"
#include "MandarinVoice.h"
#include "Lexicon.h"
#include "MandarinReading.h"
#include "PinyinText.h"
#include "PreparedText.h"
#include "UserDictionary.h"

namespace Vexlora::Engine {

namespace {

std::string readAll(int fd) {
  std::string data;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      data.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      // End of input is the only normal way out; a read interrupted by a signal is tried again.
      return data;
    } else if (errno != EINTR) {
      throw std::runtime_error("无法读取标准输入");
    }
  }
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // write may take only part of the data, for example on a pipe, so the rest goes round again.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

int printPinyin() {
  try {
    std::u32string text = decodeUtf8(readAll(STDIN_FILENO));
    // The characters the voice never sees are spaces here too.
    for (char32_t& c : text) c = speakableCharacter(c);
    EspeakLibrary espeak;
    EspeakCharacterReadings readings(espeak, MandarinVoice::kChineseVoice);
    ReadingSources sources;
    sources.fallback = &readings;
    UserDictionary dictionary(UserDictionary::defaultPath());
    sources.user = dictionary.current();
    // The names the whole text establishes, as for a document.
    DocumentNames names;
    names.learn(text, 0, text.size(), Lexicon::builtIn());
    sources.names = &names;
    // Comes after current(), which is what collects the problems.
    std::fputs(dictionary.describeProblems().c_str(), stderr);
    if (!writeAll(STDOUT_FILENO, pinyinText(text, sources))) {
      std::perror("vexlora-engine: write");
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vexlora-engine: %s\n", e.what());
    return 1;
  }
}

}  // namespace Vexlora::Engine
