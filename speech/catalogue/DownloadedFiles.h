// Where a voice's files wait while they download, and what happens to them
// afterwards: a hidden ".downloading/<voice id>/" folder inside the voices
// folder (the same file system, so nothing is copied across disks and the
// engine, which skips dot folders, never sees a half file). Partial files of
// catalogue voices are kept so a later start resumes them; anything else
// there is removed when the catalogue is opened.
#pragma once

#include <QString>

#include "VoiceCatalogue.h"

namespace Vexlora::Catalogue {

class DownloadedFiles {
 public:
  DownloadedFiles(QString voicesFolder, QString voiceId);

  QString folder() const;
  QString path(const CatalogueFile& file) const;
  // Bytes on disk of the voice's partial files.
  qint64 bytesPresent(const CatalogueVoice& voice) const;
  // Removes the voice's partial folder, and the parent when it is left empty.
  void remove() const;

  // Removes partial folders of voices the catalogue does not list, files no
  // voice names, files longer than their known size (they cannot be
  // resumed), and voices a crash left half removed (".removing-<id>").
  // Never throws: what cannot be removed now is tried next time.
  static void removeStale(const QString& voicesFolder, const VoiceCatalogue& catalogue);
  static QString partialRoot(const QString& voicesFolder);

  // Checks each file's size and sha256 where the catalogue knows them.
  // Throws std::runtime_error naming the file when one differs.
  static void verify(const CatalogueVoice& voice, const DownloadedFiles& files);

 private:
  QString voicesFolder_;
  QString voiceId_;
};

}  // namespace Vexlora::Catalogue
