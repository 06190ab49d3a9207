// The list of neural voices the program offers to download: which files make
// each voice, where they come from (the publisher's release and mirrors),
// how large they are and under which licence. Read from JSON (the file
// shipped inside the program, or a newer one fetched later) and checked
// against the rules of voice-catalogue.schema.json before anything uses it,
// because a fetched catalogue is as untrusted as any download.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Vexlora::Catalogue {

struct CatalogueFile {
  QString name;       // file name in the partial folder and, for extra files, in the voice's folder
  QStringList urls;   // tried in this order
  qint64 bytes = 0;   // exact size, 0 when the publisher gives none
  QByteArray sha256;  // lower-case hex, empty when unknown
};

struct CatalogueVoice {
  QString id;  // the archive's top folder and the installed voice's folder name
  QString name;
  QString family;
  QStringList languages;  // ISO 639-1/3 codes
  int speakers = 1;
  qint64 downloadBytes = 0;
  qint64 installedBytes = 0;
  QString licence;
  QString quality;
  QList<CatalogueFile> files;  // the archive first

  // "中文、英语" for the languages.
  QString languageNames() const;
};

class VoiceCatalogue {
 public:
  // Throws std::runtime_error with a Chinese message naming the first rule
  // the document breaks.
  static VoiceCatalogue parse(const QByteArray& json);
  // The catalogue compiled into the program; always valid.
  static VoiceCatalogue shipped();

  int version() const { return version_; }
  const QList<CatalogueVoice>& voices() const { return voices_; }
  // nullptr when no voice has that id.
  const CatalogueVoice* find(const QString& id) const;

 private:
  int version_ = 0;
  QList<CatalogueVoice> voices_;
};

}  // namespace Vexlora::Catalogue
