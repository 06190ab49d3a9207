#include "UserSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cstdio>
#include <stdexcept>

namespace Vexlora {
namespace {

std::optional<int> intIn(const QSettings& settings, const QString& key, int minimum, int maximum) {
  bool ok = false;
  const int value = settings.value(key).toInt(&ok);
  if (!ok || value < minimum || value > maximum) return std::nullopt;
  return value;
}

}  // namespace

QString UserSettings::defaultFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/vexlora/vexlora.conf");
}

UserSettings UserSettings::load(const QString& file) {
  UserSettings result;
  const QFileInfo info(file);
  if (!info.exists()) return result;
  if (!info.isFile() || !info.isReadable()) {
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
  result.geometry = settings.value(QStringLiteral("window/geometry")).toByteArray();
  result.lastFile = settings.value(QStringLiteral("session/lastFile")).toString();

  QList<RecentFile> recent;
  const int count = std::min(settings.value(QStringLiteral("recent/size")).toInt(), RecentFiles::kMaximum);
  for (int i = 1; i <= count; ++i) {
    const QString prefix = QStringLiteral("recent/%1/").arg(i);
    recent.append({settings.value(prefix + QStringLiteral("path")).toString(),
                   intIn(settings, prefix + QStringLiteral("position"), 0, INT_MAX).value_or(0)});
  }
  RecentFiles cleaned;
  cleaned.setEntries(recent);
  result.recentFiles = cleaned.entries();
  return result;
}

void UserSettings::save(const QString& file) const {
  if (origin == Origin::Newer) return;  // a newer version's file is not ours to change
  const QString fail = QStringLiteral("无法保存设置到“%1”").arg(QDir::toNativeSeparators(file));
  if (!QDir().mkpath(QFileInfo(file).absolutePath())) throw std::runtime_error(fail.toStdString());

  // A fresh file each time: nothing of an earlier, maybe damaged, file is
  // carried over, and a crash while writing leaves the old file whole.
  const QString temporary = file + QStringLiteral(".new");
  QFile::remove(temporary);
  {
    QSettings settings(temporary, QSettings::IniFormat);
    settings.setValue(QStringLiteral("version"), kVersion);
    if (voiceId) settings.setValue(QStringLiteral("voice/id"), *voiceId);
    if (rate) settings.setValue(QStringLiteral("voice/rate"), *rate);
    if (volume) settings.setValue(QStringLiteral("voice/volume"), *volume);
    if (quality) settings.setValue(QStringLiteral("voice/quality"), *quality);
    if (subtitles) settings.setValue(QStringLiteral("export/subtitles"), SubtitleFiles::name(*subtitles));
    if (!geometry.isEmpty()) settings.setValue(QStringLiteral("window/geometry"), geometry);
    settings.setValue(QStringLiteral("session/lastFile"), lastFile);
    settings.beginWriteArray(QStringLiteral("recent"), int(recentFiles.size()));
    for (int i = 0; i < recentFiles.size(); ++i) {
      settings.setArrayIndex(i);
      settings.setValue(QStringLiteral("path"), recentFiles[i].path);
      settings.setValue(QStringLiteral("position"), recentFiles[i].position);
    }
    settings.endArray();
    settings.sync();
    if (settings.status() != QSettings::NoError) {
      QFile::remove(temporary);
      throw std::runtime_error(fail.toStdString());
    }
  }
  if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(file).constData()) != 0) {
    QFile::remove(temporary);
    throw std::runtime_error(fail.toStdString());
  }
}

}  // namespace Vexlora
