// The one rule for where a file the user chose may be written: the WAV
// export and the text Save both replace only a regular file the user may
// write (or a new name in a folder the user may write), never a device, a
// pipe, a folder or a read-only file.
#pragma once

#include <QString>

namespace Vexlora {

class OutputTarget {
 public:
  struct Refusal {
    int error = 0;    // the errno value that says the same, 0 when there is none
    QString reason;   // for the user, in Chinese
  };

  // Checks `path` before anything is written; a symbolic link is followed
  // to the file it leads to. Returns the absolute path of the file that
  // will be replaced or created, or fills `refusal` and returns an empty
  // string. Touches nothing.
  static QString check(const QString& path, Refusal& refusal);
};

}  // namespace Vexlora
