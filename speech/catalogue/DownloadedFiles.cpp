#include "DownloadedFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace Vexlora::Catalogue {

DownloadedFiles::DownloadedFiles(QString voicesFolder, QString voiceId)
    : voicesFolder_(std::move(voicesFolder)), voiceId_(std::move(voiceId)) {}

QString DownloadedFiles::partialRoot(const QString& voicesFolder) { return voicesFolder + QStringLiteral("/.downloading"); }

QString DownloadedFiles::folder() const { return partialRoot(voicesFolder_) + QLatin1Char('/') + voiceId_; }

QString DownloadedFiles::path(const CatalogueFile& file) const { return folder() + QLatin1Char('/') + file.name; }

qint64 DownloadedFiles::bytesPresent(const CatalogueVoice& voice) const {
  qint64 total = 0;
  for (const CatalogueFile& f : voice.files) {
    const QFileInfo info(path(f));
    if (info.isFile()) total += info.size();
  }
  return total;
}

void DownloadedFiles::remove() const {
  QDir(folder()).removeRecursively();
  QDir().rmdir(partialRoot(voicesFolder_));  // only when empty
}

void DownloadedFiles::removeStale(const QString& voicesFolder, const VoiceCatalogue& catalogue) {
  // A removal renames the voice aside before deleting it; one ended by a
  // crash leaves the renamed folder, which no voice reads any more.
  for (const QFileInfo& aside : QDir(voicesFolder).entryInfoList({QStringLiteral(".removing-*")},
                                                                 QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    if (aside.isDir() && !aside.isSymLink()) QDir(aside.filePath()).removeRecursively();
    else QFile::remove(aside.filePath());
  }
  const QDir root(partialRoot(voicesFolder));
  if (!root.exists()) return;
  for (const QFileInfo& entry : root.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    const CatalogueVoice* voice = entry.isDir() && !entry.isSymLink() ? catalogue.find(entry.fileName()) : nullptr;
    if (!voice) {
      if (entry.isDir() && !entry.isSymLink()) QDir(entry.filePath()).removeRecursively();
      else QFile::remove(entry.filePath());
      continue;
    }
    const QDir folder(entry.filePath());
    for (const QFileInfo& file : folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
      const CatalogueFile* known = nullptr;
      for (const CatalogueFile& f : voice->files) {
        if (f.name == file.fileName()) known = &f;
      }
      const bool keep = known && file.isFile() && !file.isSymLink() && (known->bytes == 0 || file.size() <= known->bytes);
      if (keep) continue;
      if (file.isDir() && !file.isSymLink()) QDir(file.filePath()).removeRecursively();
      else QFile::remove(file.filePath());
    }
    if (folder.isEmpty()) QDir().rmdir(entry.filePath());
  }
  QDir().rmdir(root.path());
}

void DownloadedFiles::verify(const CatalogueVoice& voice, const DownloadedFiles& files) {
  for (const CatalogueFile& f : voice.files) {
    QFile file(files.path(f));
    if (!file.open(QIODevice::ReadOnly)) {
      throw std::runtime_error(QStringLiteral("下载的“%1”不见了").arg(f.name).toStdString());
    }
    if (f.bytes > 0 && file.size() != f.bytes) {
      throw std::runtime_error(QStringLiteral("下载的“%1”大小不对（应为 %2 字节，实为 %3 字节），已丢弃；请重新下载")
                                   .arg(f.name).arg(f.bytes).arg(file.size()).toStdString());
    }
    if (f.sha256.isEmpty()) continue;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) throw std::runtime_error(QStringLiteral("无法读取下载的“%1”").arg(f.name).toStdString());
    if (hash.result().toHex() != f.sha256) {
      throw std::runtime_error(QStringLiteral("下载的“%1”校验和不对（文件已损坏或被篡改），已丢弃；请重新下载").arg(f.name).toStdString());
    }
  }
}

}  // namespace Vexlora::Catalogue
