// Which catalogue the program uses: the one shipped inside it, unless a newer
// valid one was fetched from the URL the settings name (kept as
// voice-catalogue.json beside the settings), or VEXLORA_VOICE_CATALOGUE names
// a file. A damaged file never stops anything: the shipped catalogue is used
// and the reason is given for the person to read.
#pragma once

#include <QString>

#include "CatalogueSettings.h"
#include "VoiceCatalogue.h"

namespace Vexlora::Catalogue {

struct LoadedCatalogue {
  VoiceCatalogue catalogue;
  QString origin;   // the file it came from, empty for the shipped one
  QString warning;  // why a file was not used; empty when nothing went wrong
};

class CatalogueSource {
 public:
  static LoadedCatalogue load(const CatalogueSettings& settings);
  // Where a fetched catalogue is kept.
  static QString fetchedFile();
  // Checks a fetched document and, when it is valid and newer than the one
  // in use, stores it atomically. Returns whether it was stored; throws
  // std::runtime_error with the reason when it is invalid.
  static bool storeFetched(const QByteArray& json, int versionInUse);
};

}  // namespace Vexlora::Catalogue
