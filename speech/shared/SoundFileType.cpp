/*
 * Holds one table of file types and derives each type's names and writing settings from its kind.
 * The lookups by extension and file name walk that table and hand out pointers or references into
 * it, so callers share the entries and never own them. A new kind needs a table entry and a case
 * in each switch; without the case, the return after the switch would answer with an empty string
 * or 0.
 */
#include "SoundFileType.h"

#include <QFileInfo>
#include <QStringList>

#include <sndfile.h>

#include <stdexcept>

namespace Vexlora {

const std::vector<SoundFileType>& SoundFileType::all() {
  // Built on first use and kept until the program ends, which keeps the references handed out
  // valid. WAV has to stay first, because wav() takes the front element.
  static const std::vector<SoundFileType> types{SoundFileType(Kind::Wav), SoundFileType(Kind::Mp3),
                                                SoundFileType(Kind::OggVorbis), SoundFileType(Kind::Opus),
                                                SoundFileType(Kind::Flac)};
  return types;
}

const SoundFileType& SoundFileType::wav() { return all().front(); }

const SoundFileType* SoundFileType::forExtension(const QString& extension) {
  for (const SoundFileType& type : all())
    if (extension.compare(type.extension(), Qt::CaseInsensitive) == 0) return &type;
  return nullptr;
}

const SoundFileType& SoundFileType::forFileName(const QString& fileName) {
  // suffix() is only what follows the last dot: "a.b.mp3" gives "mp3", and "chapter.1" gives "1",
  // which matches no type and throws instead of falling back to WAV.
  const QString suffix = QFileInfo(fileName).suffix();
  if (suffix.isEmpty()) return wav();
  if (const SoundFileType* type = forExtension(suffix)) return *type;
  QStringList known;
  for (const SoundFileType& type : all()) known << u'.' + type.extension();
  throw std::runtime_error(QStringLiteral("不支持的声音文件类型“.%1”（%2）：可用的类型有 %3")
                               .arg(suffix, fileName, known.join(QStringLiteral("、")))
                               .toStdString());
}

QString SoundFileType::dialogFilter() {
  QStringList parts;
  // Labels and patterns alternate in one list joined by '|', so a label must not contain that
  // character itself.
  for (const SoundFileType& type : all()) parts << type.label() << QStringLiteral("*.") + type.extension();
  return parts.join(u'|');
}

QString SoundFileType::extension() const {
  switch (kind_) {
    case Kind::Wav: return QStringLiteral("wav");
    case Kind::Mp3: return QStringLiteral("mp3");
    case Kind::OggVorbis: return QStringLiteral("ogg");
    case Kind::Opus: return QStringLiteral("opus");
    case Kind::Flac: return QStringLiteral("flac");
  }
  return {};
}

QString SoundFileType::label() const {
  switch (kind_) {
    case Kind::Wav: return QStringLiteral("波形文件(*.wav)");
    case Kind::Mp3: return QStringLiteral("MP3 (*.mp3)");
    case Kind::OggVorbis: return QStringLiteral("Ogg Vorbis (*.ogg)");
    case Kind::Opus: return QStringLiteral("Opus (*.opus)");
    case Kind::Flac: return QStringLiteral("FLAC (*.flac)");
  }
  return {};
}

QString SoundFileType::description() const {
  switch (kind_) {
    case Kind::Wav: return QStringLiteral("波形文件，未压缩 PCM（8 或 16 位）");
    case Kind::Mp3: return QStringLiteral("MP3，可变码率（语音单声道约 40 kbit/s）；16 与 22 kHz 写成 16 kHz");
    case Kind::OggVorbis: return QStringLiteral("Ogg Vorbis，可变码率，质量 0.4（22 kHz 单声道约 45 kbit/s）");
    case Kind::Opus: return QStringLiteral("Ogg Opus，每声道 32 kbit/s；22 kHz 写成 24 kHz，32 与 44 kHz 写成 48 kHz");
    case Kind::Flac: return QStringLiteral("FLAC，无损压缩（8 或 16 位）");
  }
  return {};
}

int SoundFileType::fileRate(int chosenRate) const {
  // Our voices put little above 8 kHz, and LAME codes 16 kHz with 27 % fewer
  // instructions than 22 kHz; soxr brings it down (LAME's own resampler
  // costs more than the encoding it saves).
  if (kind_ == Kind::Mp3) return chosenRate > 16000 && chosenRate <= 24000 ? 16000 : chosenRate;
  if (kind_ != Kind::Opus) return chosenRate;
  // The rates ascend, so the first one not below the chosen rate wins: 22050 gives 24000, while
  // 32000 and 44100 pass all four and get 48000.
  for (const int rate : {8000, 12000, 16000, 24000}) if (chosenRate <= rate) return rate;
  return 48000;
}

int SoundFileType::sndfileFormat(int bitsPerSample) const {
  switch (kind_) {
    // RF64 is the WAV form with 64-bit sizes, so long recordings can pass 4 GB. Its 8-bit samples
    // are unsigned, FLAC's signed; any depth other than 8 is written as 16.
    case Kind::Wav: return SF_FORMAT_RF64 | (bitsPerSample == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
    case Kind::Mp3: return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    case Kind::OggVorbis: return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case Kind::Opus: return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case Kind::Flac: return SF_FORMAT_FLAC | (bitsPerSample == 8 ? SF_FORMAT_PCM_S8 : SF_FORMAT_PCM_16);
  }
  return 0;
}

// Speech needs little: Opus at 32 kbit/s per channel. MP3 is written at a
// variable bit rate (its encoder's quality setting instead).
int SoundFileType::kbitsPerSecond(int channels) const {
  switch (kind_) {
    case Kind::Opus: return 32 * channels;
    case Kind::Mp3:
    case Kind::Wav:
    case Kind::OggVorbis:
    case Kind::Flac: return 0;
  }
  return 0;
}

// libsndfile maps its compression level from 0 to 1 onto Vorbis' quality
// from 1 down to 0: 0.6 is the quality 0.4, about 45 kbit/s for 22 kHz mono.
double SoundFileType::compressionLevel() const { return kind_ == Kind::OggVorbis ? 0.6 : -1; }

}  // namespace Vexlora
