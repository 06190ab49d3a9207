// The hidden folders a voice installation unpacks into (".installing-XXXXXX"
// in the voices folder), and their removal when the installation that made
// them ended without cleaning up (the program was killed, the machine lost
// power). An installation holds a lock on its folder for as long as it runs;
// a folder nobody holds a lock on is left over and is removed at the next
// start. Only these folders: others in the voices folder (a download's
// partial files) belong to whoever made them.
#pragma once

#include <string>

namespace Vexlora::Engine {

// The prefix of an installation's hidden folder.
inline constexpr const char* kInstallingPrefix = ".installing-";

// Locks the installation folder at path for the caller's lifetime of the
// returned descriptor (close it to let go). Returns -1 when it cannot.
int lockInstallationFolder(const std::string& path);

// Removes every ".installing-*" folder directly in voicesFolder that no
// running installation holds. Returns how many were removed; never throws.
int removeAbandonedInstallations(const std::string& voicesFolder);

}  // namespace Vexlora::Engine
