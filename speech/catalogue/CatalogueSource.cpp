/*
 * Decides which voice catalogue is used and stores newer ones. load() starts with the shipped
 * catalogue and replaces it with the file named in the settings or else the fetched one;
 * storeFetched() puts a download where a later load() looks for it.
 */
#include "CatalogueSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

namespace Vexlora::Catalogue {

QString CatalogueSource::fetchedFile() {
  return QFileInfo(CatalogueSettings::defaultFile()).absolutePath() + QStringLiteral("/voice-catalogue.json");
}

LoadedCatalogue CatalogueSource::load(const CatalogueSettings& settings) {
  LoadedCatalogue loaded{VoiceCatalogue::shipped(), {}, {}};
  const bool chosen = !settings.catalogueFile.isEmpty();
  const QString path = chosen ? settings.catalogueFile : fetchedFile();
  QFile file(path);
  // Having no fetched file is normal and gives no warning; a missing chosen file goes on and fails
  // at open().
  if (!chosen && !file.exists()) return loaded;
  try {
    if (QFileInfo(path).size() > (4 << 20)) throw std::runtime_error("语音目录有误：文件太大");
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(QStringLiteral("无法读取（%1）").arg(file.errorString()).toStdString());
    VoiceCatalogue candidate = VoiceCatalogue::parse(file.readAll());
    // A fetched catalogue older than the program's own is out of date.
    if (chosen || candidate.version() > loaded.catalogue.version()) {
      // Reached only after parsing succeeded, so on an error the shipped catalogue stays and only
      // the warning is set.
      loaded.catalogue = std::move(candidate);
      loaded.origin = path;
    }
  } catch (const std::exception& e) {
    loaded.warning = QStringLiteral("语音目录文件“%1”无法使用：%2。已改用程序自带的语音目录。")
                         .arg(QDir::toNativeSeparators(path), QString::fromUtf8(e.what()));
  }
  return loaded;
}

bool CatalogueSource::storeFetched(const QByteArray& json, int versionInUse) {
  // Parsing comes first, so malformed data throws before the stored file is touched. An equal
  // version is not stored either.
  const VoiceCatalogue fetched = VoiceCatalogue::parse(json);
  if (fetched.version() <= versionInUse) return false;
  QDir().mkpath(QFileInfo(fetchedFile()).absolutePath());
  // QSaveFile replaces the old file only in commit(), so a failed write leaves the previous
  // catalogue in place.
  QSaveFile out(fetchedFile());
  if (!out.open(QIODevice::WriteOnly) || out.write(json) != json.size() || !out.commit()) {
    throw std::runtime_error(QStringLiteral("无法保存语音目录到“%1”（%2）").arg(QDir::toNativeSeparators(fetchedFile()), out.errorString()).toStdString());
  }
  return true;
}

}  // namespace Vexlora::Catalogue
