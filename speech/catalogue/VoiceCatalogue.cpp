/*
 * Turns catalogue JSON into checked voice and file records. parse checks the document as a whole,
 * then hands each entry to parseVoice, which hands each of its files to parseFile. The first
 * broken rule throws through broken(), so a caller gets a complete catalogue or none. The shipped
 * catalogue passes through the same parser as any other.
 */
#include "VoiceCatalogue.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <stdexcept>

namespace Vexlora::Catalogue {

namespace {

// where is the start of the message and may be empty for faults of the whole document. Being
// noreturn, it lets the callers go on without an else.
[[noreturn]] void broken(const QString& where, const QString& what) {
  throw std::runtime_error(QStringLiteral("语音目录有误：%1%2").arg(where, what).toStdString());
}

// Missing, non-text and empty values are all refused with the same message. The length counts
// UTF-16 units, as QString does.
QString requiredString(const QJsonObject& o, const char* key, const QString& where, int maxLength) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (!v.isString() || v.toString().isEmpty()) broken(where, QStringLiteral("缺少文字字段“%1”").arg(QLatin1String(key)));
  if (v.toString().size() > maxLength) broken(where, QStringLiteral("“%1”太长").arg(QLatin1String(key)));
  return v.toString();
}

// JSON numbers are doubles: whole numbers up to 2^53 are exact, which holds
// every file size there is.
qint64 positiveInteger(const QJsonObject& o, const char* key, const QString& where, bool required) {
  const QJsonValue v = o.value(QLatin1String(key));
  // A missing optional field gives 0, which the rest of the code reads as unknown. An explicit
  // null or 0 is not the same as missing and is refused below.
  if (v.isUndefined() && !required) return 0;
  const double d = v.toDouble(-1);
  // The range is tested before the cast, since converting a double outside qint64's range is
  // undefined. The last comparison refuses fractions: 1.5 becomes 1 and differs.
  if (!v.isDouble() || d < 1 || d > 9007199254740992.0 || d != qint64(d)) {
    broken(where, QStringLiteral("“%1”应是正整数").arg(QLatin1String(key)));
  }
  return qint64(d);
}

// Names become paths in the voices folder: no separators, no dot files.
void checkName(const QString& name, const QString& where) {
  // The first character must be a letter or digit, which rules out "..", ".downloading" and names
  // that begin with a dash.
  static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,99}$"));
  if (!safe.match(name).hasMatch()) broken(where, QStringLiteral("名字“%1”不能用作文件名").arg(name.left(100)));
}

CatalogueFile parseFile(const QJsonValue& value, const QString& where) {
  if (!value.isObject()) broken(where, QStringLiteral("文件项不是对象"));
  const QJsonObject o = value.toObject();
  CatalogueFile file;
  file.name = requiredString(o, "name", where, 100);
  checkName(file.name, where);
  const QJsonArray urls = o.value(QLatin1String("urls")).toArray();
  if (urls.isEmpty()) broken(where, QStringLiteral("文件“%1”没有下载地址").arg(file.name));
  // One bad address refuses the whole catalogue rather than being skipped. An entry that is not
  // text becomes an empty string and fails here too.
  for (const QJsonValue& u : urls) {
    const QString url = u.toString();
    if (!url.startsWith(QLatin1String("https://")) && !url.startsWith(QLatin1String("http://"))) {
      broken(where, QStringLiteral("下载地址“%1”不是 http(s) 地址").arg(url.left(200)));
    }
    file.urls << url;
  }
  file.bytes = positiveInteger(o, "bytes", where, false);
  // A checksum may be left out, but one that is present must be well formed; it is never quietly
  // ignored.
  if (o.contains(QLatin1String("sha256"))) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    const QString sum = o.value(QLatin1String("sha256")).toString();
    if (!hex.match(sum).hasMatch()) broken(where, QStringLiteral("sha256 应是 64 个小写十六进制数字"));
    file.sha256 = sum.toLatin1();
  }
  return file;
}

CatalogueVoice parseVoice(const QJsonValue& value, int index) {
  // Until the id is known, messages name the voice by position, counted from 1: index 0 is
  // reported as "第 1 个语音".
  QString where = QStringLiteral("第 %1 个语音").arg(index + 1);
  if (!value.isObject()) broken(where, QStringLiteral("不是对象"));
  const QJsonObject o = value.toObject();
  CatalogueVoice voice;
  voice.id = requiredString(o, "id", where, 100);
  // The id becomes a folder name under the voices folder, so it has to pass the same test as file
  // names.
  checkName(voice.id, where);
  where = QStringLiteral("语音“%1”").arg(voice.id);
  voice.name = requiredString(o, "name", where, 100);
  // Family and quality are optional: a missing one becomes empty and a long one is cut, where the
  // required texts are refused.
  voice.family = o.value(QLatin1String("family")).toString().left(100);
  const QJsonArray languages = o.value(QLatin1String("languages")).toArray();
  static const QRegularExpression code(QStringLiteral("^[a-z]{2,3}$"));
  for (const QJsonValue& l : languages) {
    if (!code.match(l.toString()).hasMatch()) broken(where, QStringLiteral("语言代码“%1”无效").arg(l.toString().left(20)));
    voice.languages << l.toString();
  }
  if (voice.languages.isEmpty()) broken(where, QStringLiteral("没有语言"));
  // The cap comes before the narrowing to int, so a huge number ends as 100000 instead of
  // overflowing.
  voice.speakers = int(qMin<qint64>(positiveInteger(o, "speakers", where, true), 100000));
  voice.downloadBytes = positiveInteger(o, "downloadBytes", where, true);
  voice.installedBytes = positiveInteger(o, "installedBytes", where, true);
  voice.licence = requiredString(o, "licence", where, 200);
  voice.quality = o.value(QLatin1String("quality")).toString().left(200);
  const QJsonArray files = o.value(QLatin1String("files")).toArray();
  if (files.isEmpty() || files.size() > 8) broken(where, QStringLiteral("应有 1 到 8 个文件"));
  QSet<QString> names;
  for (const QJsonValue& f : files) {
    voice.files << parseFile(f, where);
    // Two files of one name would share a path in the partial folder and overwrite each other.
    if (names.contains(voice.files.last().name)) broken(where, QStringLiteral("文件名重复"));
    names << voice.files.last().name;
  }
  return voice;
}

}  // namespace

// A code without a translation here is shown as it stands, so "zh", "en" and "fr" give "中文、英语、fr".
QString CatalogueVoice::languageNames() const {
  QStringList names;
  for (const QString& code : languages) {
    if (code == QLatin1String("zh")) names << QStringLiteral("中文");
    else if (code == QLatin1String("en")) names << QStringLiteral("英语");
    else if (code == QLatin1String("ja")) names << QStringLiteral("日语");
    else if (code == QLatin1String("yue")) names << QStringLiteral("粤语");
    else names << code;
  }
  return names.join(QStringLiteral("、"));
}

VoiceCatalogue VoiceCatalogue::parse(const QByteArray& json) {
  // A catalogue of a thousand voices is ~500 KB; anything far larger is no catalogue.
  if (json.size() > (4 << 20)) broken(QString(), QStringLiteral("文件太大"));
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError) {
    broken(QString(), QStringLiteral("不是有效的 JSON（第 %1 个字节处：%2）").arg(error.offset).arg(error.errorString()));
  }
  if (!document.isObject()) broken(QString(), QStringLiteral("顶层不是对象"));
  const QJsonObject root = document.object();
  // A missing format or one that is not a number becomes -1 and is refused like any other
  // unsupported format.
  if (root.value(QLatin1String("format")).toInt(-1) != 1) broken(QString(), QStringLiteral("格式版本不受支持"));
  VoiceCatalogue catalogue;
  // Capped at 2^30 so that the value fits an int.
  catalogue.version_ = int(qMin<qint64>(positiveInteger(root, "version", QString(), true), 1 << 30));
  const QJsonArray voices = root.value(QLatin1String("voices")).toArray();
  if (voices.isEmpty() || voices.size() > 1000) broken(QString(), QStringLiteral("应有 1 到 1000 个语音"));
  QSet<QString> ids;
  for (int i = 0; i < voices.size(); ++i) {
    catalogue.voices_ << parseVoice(voices[i], i);
    // The id names both the installed and the partial folder, so two voices with one id would
    // collide on disk.
    if (ids.contains(catalogue.voices_.last().id)) broken(QString(), QStringLiteral("语音“%1”出现两次").arg(catalogue.voices_.last().id));
    ids << catalogue.voices_.last().id;
  }
  return catalogue;
}

VoiceCatalogue VoiceCatalogue::shipped() {
  QFile file(QStringLiteral(":/vexlora/voice-catalogue.json"));
  // A missing resource is a fault in the build, not in the user's data, hence logic_error.
  if (!file.open(QIODevice::ReadOnly)) throw std::logic_error("the shipped voice catalogue is missing from the resources");
  return parse(file.readAll());
}

// The pointer leads into this catalogue's own list, so it must not be used after the catalogue is
// gone. Ids are compared exactly, including case.
const CatalogueVoice* VoiceCatalogue::find(const QString& id) const {
  for (const CatalogueVoice& v : voices_) {
    if (v.id == id) return &v;
  }
  return nullptr;
}

}  // namespace Vexlora::Catalogue
