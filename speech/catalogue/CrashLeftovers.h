// What voice work cut short by a crash, a kill or a power cut leaves in the
// voices folder: hidden ".installing-" folders of installations, hidden
// ".removing-" folders of removals, and partial downloads no catalogue voice
// can resume (DownloadedFiles::removeStale). They may be large (a model is
// hundreds of megabytes) and nothing else ever looks at them, so they are
// removed at the next start of the program, on a worker thread: deleting a
// gigabyte takes a while, and the window must not wait for it. A folder that
// another running installation, removal or download holds a lock on is left
// alone.
#pragma once

#include <QString>

#include "VoiceCatalogue.h"

namespace Vexlora::Catalogue {

class CrashLeftovers {
 public:
  // Removes them now, on the calling thread. Never throws.
  static void remove(const QString& voicesFolder, const VoiceCatalogue& catalogue);
  // Loads the catalogue in use and removes them on a thread of the global
  // pool (which the application waits for when it ends).
  static void removeInBackground(const QString& voicesFolder);
};

}  // namespace Vexlora::Catalogue
