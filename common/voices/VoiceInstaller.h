// Installs a neural voice the user downloaded — a .tar.bz2 archive as the
// model sites publish them (.tar.gz, .tar.xz and .tar as well) or an unpacked
// folder — into the voices folder. Runs in the program, not the engine: it
// is file work on the user's files, no synthesis.
//
// Nothing outside the voices folder is ever written: the voice is unpacked
// into a fresh hidden folder inside it, entry by entry with our own checks
// (no absolute paths, no "..", no links, no devices, no sparse members;
// declared sizes within limits and within the disk's free space before a byte
// is written, and written bytes counted against them), its layout recognised
// and its model's metadata read as the engine's voice list reads it, and only
// then renamed into place. On any failure the hidden folder is removed and
// nothing else has changed; one left by a killed installation is removed by
// the next (AbandonedInstallations.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Vexlora::Engine {

struct VoiceInstallLimits {
  std::uint64_t maxFileBytes = 4ull << 30;    // the largest published models are ~1 GB
  std::uint64_t maxTotalBytes = 8ull << 30;
  std::uint64_t maxEntries = 50000;           // espeak-ng-data has ~400 files
};

// Bytes written so far; returning false cancels the installation.
using VoiceInstallProgress = std::function<bool(std::uint64_t bytesWritten)>;

// Installs the voice at source into voicesFolder (created when missing) and
// returns the installed folder's path: voicesFolder/<the archive's or the
// folder's name>. Throws std::runtime_error with a message for the user when
// the source is no voice, is unsafe, is too large, a voice of that name is
// installed already, or writing fails. extraFiles are single files that
// belong in the voice's folder beside what the source holds (the vocoder a
// Matcha archive is published without); they are checked with the rest.
std::string installVoice(const std::string& source, const std::string& voicesFolder,
                         const VoiceInstallLimits& limits = {}, const VoiceInstallProgress& progress = {},
                         const std::vector<std::string>& extraFiles = {});

// Where the program installs voices for this user: $XDG_DATA_HOME/vexlora/voices
// (default ~/.local/share/vexlora/voices), the first place the engine looks.
std::string userVoicesFolder();

}  // namespace Vexlora::Engine
