// The note for the last file when it no longer opens at start-up. The person
// did not ask for that file this time, so no box stops the start: the
// status bar says which file was skipped and why, and the window starts as
// a fresh one would.
#pragma once

#include <QString>

class TForm1;

namespace Vexlora {

class StartupNote {
 public:
  static QString text(const QString& path, const QString& reason);
  static void fileSkipped(TForm1& form, const QString& path, const QString& reason);
};

}  // namespace Vexlora
