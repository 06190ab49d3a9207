/*
 * Loads the default user dictionary, prints whatever problems it describes to stdout, and turns a
 * failed write into exit code 1.
 */
#include "DictionaryCheckMode.h"

#include <cstdio>

#include "UserDictionary.h"

namespace Vexlora::Engine {

int printDictionaryProblems() {
  UserDictionary dictionary(UserDictionary::defaultPath());
  dictionary.current();
  const std::string problems = dictionary.describeProblems();
  // Output is buffered, so a write error may show only at the flush; both calls are checked.
  if (std::fputs(problems.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    std::perror("vexlora-engine: write");
    return 1;
  }
  return 0;
}

}  // namespace Vexlora::Engine
