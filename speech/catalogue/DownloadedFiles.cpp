/*
 * Keeps track of a voice's partial files on disk: builds their paths, adds up their sizes, checks
 * them once complete and deletes them. The paths are built up from the voices folder through
 * partialRoot, folder and path, so the three have to agree. The stale clean-up walks the same tree
 * without a DownloadedFiles object and uses folder locks to tell abandoned work from work still
 * under way. Verification throws, while the deletions ignore failures and leave the rest for a
 * later run.
 */
#include "DownloadedFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include <unistd.h>

#include "AbandonedInstallations.h"

namespace Vexlora::Catalogue {

namespace {

// A folder's lock (lockInstallationFolder) for as long as this lives.
class FolderLock {
 public:
  // An empty folder name takes no lock and leaves fd_ at -1, so held() is false; removeStale uses
  // this for entries that are not real folders.
  explicit FolderLock(const QString& folder)
      : fd_(folder.isEmpty() ? -1 : Engine::lockInstallationFolder(QFile::encodeName(folder).toStdString())) {}
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time.
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace

DownloadedFiles::DownloadedFiles(QString voicesFolder, QString voiceId)
    : voicesFolder_(std::move(voicesFolder)), voiceId_(std::move(voiceId)) {}

QString DownloadedFiles::partialRoot(const QString& voicesFolder) { return voicesFolder + QStringLiteral("/.downloading"); }

QString DownloadedFiles::folder() const { return partialRoot(voicesFolder_) + QLatin1Char('/') + voiceId_; }

QString DownloadedFiles::path(const CatalogueFile& file) const { return folder() + QLatin1Char('/') + file.name; }

// A file that does not exist yet counts as 0, and a file longer than the catalogue says counts in
// full.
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
    // isDir() follows links, so links are tested separately: the link itself is deleted, never the
    // folder it points to.
    if (!aside.isDir() || aside.isSymLink()) {
      QFile::remove(aside.filePath());
      continue;
    }
    // Held: a removal under way in another process.
    const FolderLock lock(aside.filePath());
    if (lock.held()) QDir(aside.filePath()).removeRecursively();
  }
  const QDir root(partialRoot(voicesFolder));
  if (!root.exists()) return;
  for (const QFileInfo& entry : root.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    // Held: a download under way, in this process or another.
    const FolderLock lock(entry.isDir() && !entry.isSymLink() ? entry.filePath() : QString());
    // A real folder whose lock could not be taken is in use, so it is skipped whole. Plain files
    // and links have no lock and go on to be deleted.
    if (entry.isDir() && !entry.isSymLink() && !lock.held()) continue;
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
      // With a known size of 1000 bytes, partial files of 400 and 1000 bytes stay and one of 1001
      // goes. A size of 0 means unknown, so any length stays.
      const bool keep = known && file.isFile() && !file.isSymLink() && (known->bytes == 0 || file.size() <= known->bytes);
      if (keep) continue;
      if (file.isDir() && !file.isSymLink()) QDir(file.filePath()).removeRecursively();
      else QFile::remove(file.filePath());
    }
    // Both rmdir calls remove empty folders at most, so partial files that were kept also keep
    // their parents.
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
    // Without a checksum in the catalogue, the size test above is the whole check, and without a
    // size either it is enough that the file opens.
    if (f.sha256.isEmpty()) continue;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) throw std::runtime_error(QStringLiteral("无法读取下载的“%1”").arg(f.name).toStdString());
    // toHex() gives lower-case digits, which is why the catalogue parser accepts lower-case
    // checksums only.
    if (hash.result().toHex() != f.sha256) {
      throw std::runtime_error(QStringLiteral("下载的“%1”校验和不对（文件已损坏或被篡改），已丢弃；请重新下载").arg(f.name).toStdString());
    }
  }
}

}  // namespace Vexlora::Catalogue
