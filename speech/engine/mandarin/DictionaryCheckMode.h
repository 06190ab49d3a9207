// `vexlora-engine --dictionary-problems`: reads the user's pronunciation
// dictionary as a reading would (UserDictionary.h) and writes the lines that
// cannot be used, "FILE:LINE: message" each, on stdout. vexlora-say asks for
// them this way so that it needs none of the Mandarin front end itself.
#pragma once

namespace Vexlora::Engine {

// Returns the exit code: 0 (also when there are problems), or 1 with a
// message on stderr when the answer could not be written.
int printDictionaryProblems();

}  // namespace Vexlora::Engine
