// Temporary files that must not outlive the program: a file being written
// aside (".NAME.XXXXXX.part") is removed when the program is interrupted by
// SIGINT, SIGTERM or SIGHUP, before the signal ends it as it would have.
#pragma once

#include <QByteArray>

namespace Vexlora {

class InterruptCleanup {
 public:
  // Installs the handlers for SIGINT, SIGTERM and SIGHUP (signals ignored
  // by whoever started the program stay ignored). Call once, early.
  static void installSignalHandlers();

  // Removes `path` should one of those signals arrive; returns a ticket for
  // forget(), or -1 when too many files are remembered at once.
  static int remember(const QByteArray& path);
  // The file was renamed into place or removed: no longer ours to remove.
  static void forget(int ticket);
};

}  // namespace Vexlora
