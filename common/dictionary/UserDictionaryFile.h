// Where the user's pronunciation dictionary lives and what a new one holds.
// Kept apart from the dictionary's reader so that the program, which only
// creates the file and hands it to an editor, links none of the Mandarin
// front end.
#pragma once

#include <cstddef>
#include <string>

namespace Vexlora::Engine::UserDictionaryFile {

// VEXLORA_DICTIONARY when set, else $XDG_CONFIG_HOME/vexlora/pronunciations.txt
// (~/.config/vexlora/pronunciations.txt); empty when there is no home folder.
std::string defaultPath();
// The text of a new dictionary file: how to write entries, all commented out.
std::string exampleText();
// The first maxBytes bytes of the regular file at path (fewer when it is
// shorter). Opened without blocking, so a FIFO or a device given as the
// dictionary never holds a request up: anything but a regular file is
// refused. Throws std::runtime_error with a message for the user.
std::string readRegularFile(const std::string& path, std::size_t maxBytes);
// Writes exampleText() to path (creating its folder) when no file is there;
// returns false when it could not be written.
bool createIfMissing(const std::string& path);

}  // namespace Vexlora::Engine::UserDictionaryFile
