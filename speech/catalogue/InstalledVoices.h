// What the voices folder holds of a catalogue voice: nothing, part of a
// download, a voice the engine can load, or a folder of that name that is no
// voice (已损坏). And removing an installed voice: renamed aside first, so
// the engine never scans a half-deleted folder, then deleted.
#pragma once

#include <QString>

#include "VoiceCatalogue.h"

namespace Vexlora::Catalogue {

enum class VoiceState { NotInstalled, Partial, Installed, Broken };

class InstalledVoices {
 public:
  explicit InstalledVoices(QString voicesFolder) : voicesFolder_(std::move(voicesFolder)) {}

  VoiceState state(const CatalogueVoice& voice) const;
  QString folderOf(const CatalogueVoice& voice) const;
  // Bytes of the partial files, for 已暂停 42%.
  qint64 partialBytes(const CatalogueVoice& voice) const;
  // Removes the installed voice and returns the bytes freed. Throws
  // std::runtime_error with a message for the user when it cannot.
  qint64 remove(const CatalogueVoice& voice) const;

  static QString stateText(VoiceState state);

 private:
  QString voicesFolder_;
};

}  // namespace Vexlora::Catalogue
