/*
 * Clears what interrupted voice work left in the voices folder through two helpers, one for
 * abandoned installations and one for removals and downloads; the background form first loads the
 * catalogue that the second helper needs.
 */
#include "CrashLeftovers.h"

#include <QFile>
#include <QThreadPool>

#include "AbandonedInstallations.h"
#include "CatalogueSettings.h"
#include "CatalogueSource.h"
#include "DownloadedFiles.h"

namespace Vexlora::Catalogue {

void CrashLeftovers::remove(const QString& voicesFolder, const VoiceCatalogue& catalogue) {
  // An empty name would make the derived paths start at the file system root.
  if (voicesFolder.isEmpty()) return;
  Engine::removeAbandonedInstallations(QFile::encodeName(voicesFolder).toStdString());
  DownloadedFiles::removeStale(voicesFolder, catalogue);
}

void CrashLeftovers::removeInBackground(const QString& voicesFolder) {
  // The name is captured by value because the caller's string may be gone when the pool thread
  // runs.
  QThreadPool::globalInstance()->start([voicesFolder] {
    // The catalogue decides which partial downloads can still be resumed.
    const LoadedCatalogue loaded = CatalogueSource::load(CatalogueSettings::load());
    remove(voicesFolder, loaded.catalogue);
  });
}

}  // namespace Vexlora::Catalogue
