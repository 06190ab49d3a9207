/*
 * Works out a voice's state from the disk each time it is asked, and removes installed voices. The
 * installed folder is looked at first; the partial download counts only when there is no such
 * folder. Nothing is cached, so a state is as fresh as the call. Removal locks the folder, renames
 * it and then deletes it, in that order.
 */
#include "InstalledVoices.h"

#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <stdexcept>
#include <string>
#include <vector>

#include "AbandonedInstallations.h"
#include "DownloadedFiles.h"
#include "VoiceFolderLayout.h"

namespace Vexlora::Catalogue {

QString InstalledVoices::folderOf(const CatalogueVoice& voice) const { return voicesFolder_ + QLatin1Char('/') + voice.id; }

VoiceState InstalledVoices::state(const CatalogueVoice& voice) const {
  const QFileInfo folder(folderOf(voice));
  // exists() is false for a link whose target is gone, so isSymLink() is asked too; such a link
  // then fails isDir() and is reported as Broken.
  if (folder.exists() || folder.isSymLink()) {
    if (!folder.isDir()) return VoiceState::Broken;
    // The same recognition the engine and the installer use, on names only.
    std::vector<std::string> files;
    QDirIterator it(folder.filePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // The limit bounds the time spent on a huge folder: at most 100000 names are collected before
    // recognition.
    while (it.hasNext() && files.size() < 100000) {
      it.next();
      // Names are relative to the voice's folder, so recognition does not depend on where the
      // voices folder is.
      files.push_back(QDir(folder.filePath()).relativeFilePath(it.filePath()).toStdString());
    }
    return Engine::recogniseVoiceFolder(files) ? VoiceState::Installed : VoiceState::Broken;
  }
  return partialBytes(voice) > 0 ? VoiceState::Partial : VoiceState::NotInstalled;
}

qint64 InstalledVoices::partialBytes(const CatalogueVoice& voice) const {
  return DownloadedFiles(voicesFolder_, voice.id).bytesPresent(voice);
}

qint64 InstalledVoices::remove(const CatalogueVoice& voice) const {
  const QString folder = folderOf(voice);
  const QFileInfo info(folder);
  // Nothing to remove is no error: 0 bytes were freed.
  if (!info.exists() && !info.isSymLink()) return 0;
  qint64 bytes = 0;
  if (info.isDir() && !info.isSymLink()) {
    // The sizes are added up before the deletion, as they cannot be read afterwards. Links are
    // left out because their targets are not deleted.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      it.next();
      bytes += it.fileInfo().size();
    }
  }
  // Locked first: the lock goes along with the rename, and the clean-up at
  // another start leaves a ".removing-" folder alone while it is held.
  const int lock = info.isDir() && !info.isSymLink() ? Engine::lockInstallationFolder(QFile::encodeName(folder).toStdString()) : -1;
  // The guard closes the lock on each way out, including the two throws below, and after the
  // deletion has ended.
  const auto unlock = qScopeGuard([lock] {
    if (lock >= 0) ::close(lock);
  });
  // Out of the engine's sight at once (a rename), then deleted.
  const QString aside = voicesFolder_ + QStringLiteral("/.removing-") + voice.id;
  // A folder left under this name by an earlier unfinished removal would make the rename fail.
  QDir(aside).removeRecursively();
  if (!QDir().rename(folder, aside)) {
    throw std::runtime_error(QStringLiteral("无法删除语音“%1”：无法移动“%2”").arg(voice.name, QDir::toNativeSeparators(folder)).toStdString());
  }
  // info was read before the rename and still tells what was moved: a real folder is deleted with
  // its contents, a link or plain file by itself.
  const bool removed = info.isDir() && !info.isSymLink() ? QDir(aside).removeRecursively() : QFile::remove(aside);
  if (!removed) {
    throw std::runtime_error(QStringLiteral("语音“%1”已停用，但“%2”没能完全删除").arg(voice.name, QDir::toNativeSeparators(aside)).toStdString());
  }
  return bytes;
}

QString InstalledVoices::stateText(VoiceState state) {
  switch (state) {
    case VoiceState::NotInstalled: return QStringLiteral("未安装");
    case VoiceState::Partial: return QStringLiteral("已暂停");
    case VoiceState::Installed: return QStringLiteral("已安装");
    case VoiceState::Broken: return QStringLiteral("已损坏");
  }
  return {};
}

}  // namespace Vexlora::Catalogue
