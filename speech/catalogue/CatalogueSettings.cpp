/*
 * Reads, writes and checks the catalogue's settings. load() takes the INI file first and then lets
 * the environment override it, while save() writes the two URLs back. Neither judges the URLs; a
 * caller learns of a bad one from problem().
 */
#include "CatalogueSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>
#include <stdexcept>

namespace Vexlora::Catalogue {

namespace {

bool httpUrl(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // A bare word such as "example" is a valid relative URL, so the scheme and host are required as
  // well.
  return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

}  // namespace

QString CatalogueSettings::defaultFile() {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
  return config + QStringLiteral("/vexlora/voice-catalogue.conf");
}

CatalogueSettings CatalogueSettings::load(const QString& file) {
  CatalogueSettings settings;
  // A settings file of many megabytes is no settings file: not read at all.
  const QFileInfo info(file);
  // The limit is 65536 bytes, and a file of exactly that size is already skipped.
  if (info.isFile() && info.size() < 64 * 1024) {
    QSettings ini(file, QSettings::IniFormat);
    settings.updateUrl = ini.value(QStringLiteral("catalogue/updateUrl")).toString().trimmed();
    settings.mirrorBase = ini.value(QStringLiteral("catalogue/mirrorBase")).toString().trimmed();
  }
  // Tests whether the variable is set, not whether it has text, so an empty one switches off a
  // saved mirror.
  if (qEnvironmentVariableIsSet("VEXLORA_VOICE_MIRROR")) settings.mirrorBase = qEnvironmentVariable("VEXLORA_VOICE_MIRROR");
  settings.catalogueFile = qEnvironmentVariable("VEXLORA_VOICE_CATALOGUE");
  return settings;
}

void CatalogueSettings::save(const QString& file) const {
  QDir().mkpath(QFileInfo(file).absolutePath());
  QSettings ini(file, QSettings::IniFormat);
  ini.setValue(QStringLiteral("catalogue/updateUrl"), updateUrl);
  ini.setValue(QStringLiteral("catalogue/mirrorBase"), mirrorBase);
  // Writes the values out now, so that status() can report a failed write.
  ini.sync();
  if (ini.status() != QSettings::NoError) {
    throw std::runtime_error(QStringLiteral("无法保存设置到“%1”").arg(QDir::toNativeSeparators(file)).toStdString());
  }
}

QString CatalogueSettings::problem() const {
  // An empty URL means unset and passes. If both are wrong, only this message is returned.
  if (!updateUrl.isEmpty() && !httpUrl(updateUrl)) return QStringLiteral("目录地址“%1”不是 http(s) 地址").arg(updateUrl);
  if (!mirrorBase.isEmpty() && !httpUrl(mirrorBase)) return QStringLiteral("镜像地址“%1”不是 http(s) 地址").arg(mirrorBase);
  return {};
}

}  // namespace Vexlora::Catalogue
