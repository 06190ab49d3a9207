#include "UserSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cstdio>
#include <stdexcept>

#include "SystemErrorText.h"

namespace Vexlora {
namespace {

std::optional<int> intIn(const QSettings& settings, const QString& key, int minimum, int maximum) {
  bool ok = false;
  const int value = settings.value(key).toInt(&ok);
  if (!ok || value < minimum || value > maximum) return std::nullopt;
  return value;
}

// What the path is, asked without opening it for reading (a FIFO would keep
// the start-up waiting for a writer).
enum class Kind { Missing, Regular, TooLarge, Other };
Kind kindOf(const QString& file) {
  struct stat st {};
  if (::stat(QFile::encodeName(file).constData(), &st) != 0) return errno == ENOENT ? Kind::Missing : Kind::Other;
  if (!S_ISREG(st.st_mode)) return Kind::Other;
  return st.st_size > UserSettings::kMaximumBytes ? Kind::TooLarge : Kind::Regular;
}

// Where a save writes: through a symbolic link the file it leads to, so the
// link stays (a dotfiles folder that links the settings in keeps doing so).
QString writtenFile(const QString& file) {
  const QFileInfo info(file);
  if (!info.isSymLink()) return file;
  const QString canonical = info.canonicalFilePath();  // empty when the link leads nowhere
  return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

[[noreturn]] void failSave(const QString& file, int error) {
  QString message = UserSettings::tr("无法保存设置到“%1”").arg(QDir::toNativeSeparators(file));
  if (error != 0) message += UserSettings::tr("：") + systemErrorText(error);
  throw std::runtime_error(message.toStdString());
}

}  // namespace

QString UserSettings::defaultFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/vexlora/vexlora.conf");
}

UserSettings UserSettings::load(const QString& file) {
  UserSettings result;
  switch (kindOf(file)) {
    case Kind::Missing: return result;
    case Kind::Regular: break;
    case Kind::TooLarge:
      result.origin = Origin::Corrupt;  // no file of ours grows this large
      return result;
    case Kind::Other:
      result.origin = Origin::Unreadable;
      return result;
  }
  if (!QFileInfo(file).isReadable()) {
    result.origin = Origin::Unreadable;
    return result;
  }
  const QSettings settings(file, QSettings::IniFormat);
  if (settings.status() == QSettings::AccessError) {
    result.origin = Origin::Unreadable;
    return result;
  }
  // Only a file that parses and carries a version this program knows is
  // used; random bytes rarely make a parse error in INI, but never a version.
  bool versionOk = false;
  const int version = settings.value(QStringLiteral("version")).toInt(&versionOk);
  if (settings.status() != QSettings::NoError || !versionOk || version < 1) {
    result.origin = Origin::Corrupt;
    return result;
  }
  if (version > kVersion) {
    result.origin = Origin::Newer;
    return result;
  }
  result.origin = Origin::Loaded;

  const QString voice = settings.value(QStringLiteral("voice/id")).toString();
  if (!voice.isEmpty()) result.voiceId = voice;
  result.rate = intIn(settings, QStringLiteral("voice/rate"), 0, 20);
  result.volume = intIn(settings, QStringLiteral("voice/volume"), 0, 100);
  result.quality = intIn(settings, QStringLiteral("voice/quality"), 0, 9);
  result.subtitles = SubtitleFiles::fromName(settings.value(QStringLiteral("export/subtitles")).toString());
  result.chapterFolder = settings.value(QStringLiteral("export/chapterFolder")).toString();
  result.chapterType = settings.value(QStringLiteral("export/chapterType")).toString();
  result.geometry = settings.value(QStringLiteral("window/geometry")).toByteArray();
  result.fontSize = intIn(settings, QStringLiteral("view/fontSize"), 6, 200);
  result.chapterPanelWidth = intIn(settings, QStringLiteral("view/chapterPanelWidth"), 40, 10000);
  result.theme = settings.value(QStringLiteral("view/theme")).toString();
  result.lastFile = settings.value(QStringLiteral("session/lastFile")).toString();

  QList<RecentFile> recent;
  const int count = std::min(settings.value(QStringLiteral("recent/size")).toInt(), RecentFiles::kMaximum);
  for (int i = 1; i <= count; ++i) {
    const QString prefix = QStringLiteral("recent/%1/").arg(i);
    recent.append({settings.value(prefix + QStringLiteral("path")).toString(),
                   intIn(settings, prefix + QStringLiteral("position"), 0, INT_MAX).value_or(0)});
  }
  const int marks = std::min(settings.value(QStringLiteral("bookmarks/size")).toInt(), 500);
  for (int i = 1; i <= marks; ++i) {
    const QString prefix = QStringLiteral("bookmarks/%1/").arg(i);
    const QString path = settings.value(prefix + QStringLiteral("path")).toString();
    const std::optional<int> position = intIn(settings, prefix + QStringLiteral("position"), 0, INT_MAX);
    if (!path.isEmpty() && position)
      result.bookmarks.append({path, *position, settings.value(prefix + QStringLiteral("label")).toString()});
  }
  RecentFiles cleaned;
  cleaned.setEntries(recent);
  result.recentFiles = cleaned.entries();
  return result;
}

void UserSettings::save(const QString& file) const {
  if (origin == Origin::Newer) return;  // a newer version's file is not ours to change
  const QString target = writtenFile(file);
  errno = 0;
  // mkdir says EEXIST when a file stands where a folder of the path should be.
  if (!QDir().mkpath(QFileInfo(target).absolutePath())) failSave(file, errno == EEXIST ? ENOTDIR : errno);

  // A fresh file each time: nothing of an earlier, maybe damaged, file is
  // carried over, and a crash while writing leaves the old file whole.
  const QString temporary = target + QStringLiteral(".new");
  QFile::remove(temporary);
  // Created here first: the system then names the reason when the folder
  // cannot take a file (read-only, full, no permission); QSettings does not.
  {
    const int fd = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) failSave(file, errno);
    ::close(fd);
  }
  {
    QSettings settings(temporary, QSettings::IniFormat);
    settings.setValue(QStringLiteral("version"), kVersion);
    if (voiceId) settings.setValue(QStringLiteral("voice/id"), *voiceId);
    if (rate) settings.setValue(QStringLiteral("voice/rate"), *rate);
    if (volume) settings.setValue(QStringLiteral("voice/volume"), *volume);
    if (quality) settings.setValue(QStringLiteral("voice/quality"), *quality);
    if (subtitles) settings.setValue(QStringLiteral("export/subtitles"), SubtitleFiles::name(*subtitles));
    if (!chapterFolder.isEmpty()) settings.setValue(QStringLiteral("export/chapterFolder"), chapterFolder);
    if (!chapterType.isEmpty()) settings.setValue(QStringLiteral("export/chapterType"), chapterType);
    if (!geometry.isEmpty()) settings.setValue(QStringLiteral("window/geometry"), geometry);
    if (fontSize) settings.setValue(QStringLiteral("view/fontSize"), *fontSize);
    if (chapterPanelWidth) settings.setValue(QStringLiteral("view/chapterPanelWidth"), *chapterPanelWidth);
    if (!theme.isEmpty()) settings.setValue(QStringLiteral("view/theme"), theme);
    settings.setValue(QStringLiteral("session/lastFile"), lastFile);
    settings.beginWriteArray(QStringLiteral("recent"), int(recentFiles.size()));
    for (int i = 0; i < recentFiles.size(); ++i) {
      settings.setArrayIndex(i);
      settings.setValue(QStringLiteral("path"), recentFiles[i].path);
      settings.setValue(QStringLiteral("position"), recentFiles[i].position);
    }
    settings.endArray();
    settings.beginWriteArray(QStringLiteral("bookmarks"), int(bookmarks.size()));
    for (int i = 0; i < bookmarks.size(); ++i) {
      settings.setArrayIndex(i);
      settings.setValue(QStringLiteral("path"), bookmarks[i].path);
      settings.setValue(QStringLiteral("position"), bookmarks[i].position);
      settings.setValue(QStringLiteral("label"), bookmarks[i].label);
    }
    settings.endArray();
    errno = 0;
    settings.sync();
    if (settings.status() != QSettings::NoError) {
      const int error = errno;
      QFile::remove(temporary);
      failSave(file, error);
    }
  }
  // A file of ours keeps its permissions: the new one gets the old one's mode.
  struct stat old {};
  if (::stat(QFile::encodeName(target).constData(), &old) == 0)
    ::chmod(QFile::encodeName(temporary).constData(), old.st_mode & 07777);
  if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
    const int error = errno;
    QFile::remove(temporary);
    failSave(file, error);
  }
}

}  // namespace Vexlora
