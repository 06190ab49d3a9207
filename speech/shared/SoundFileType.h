// The kinds of sound file an export can write (WAV, MP3, Ogg Vorbis, Opus,
// FLAC): how each is named, chosen from a file name, and the settings each
// is written with.
#pragma once

#include <QString>
#include <vector>

namespace Vexlora {

// What a compressed file is tagged with; WAV files carry no tags.
struct SoundFileTags {
  QString title;
  QString artist;  // the voice
  QString album;   // the document
  int track = 0;   // 0: none
};

class SoundFileType {
 public:
  enum class Kind { Wav, Mp3, OggVorbis, Opus, Flac };

  // Every type, WAV first.
  static const std::vector<SoundFileType>& all();
  static const SoundFileType& wav();
  // The type a file name's extension asks for, case-insensitive; a name
  // without an extension (standard output, a device) is WAV. Throws for an
  // extension that is none of ours.
  static const SoundFileType& forFileName(const QString& fileName);
  // nullptr when the extension is none of ours.
  static const SoundFileType* forExtension(const QString& extension);
  // "波形文件(*.wav)|*.wav|MP3 (*.mp3)|*.mp3|…" for a save dialog.
  static QString dialogFilter();

  Kind kind() const { return kind_; }
  QString extension() const;  // "mp3", without the dot
  QString label() const;      // what the save dialog shows
  QString description() const;  // one line for --list-formats

  // The rate the file is written at for a chosen rate: Opus takes only
  // 8, 12, 16, 24 and 48 kHz, so other rates go up to the next of those;
  // MP3 writes 22 kHz speech at 16 kHz, which costs its encoder less.
  int fileRate(int chosenRate) const;
  // libsndfile's format code (major type and encoding).
  int sndfileFormat(int bitsPerSample) const;
  // The bit rate of Opus (around which it varies), in kbit/s for the whole
  // file; 0 for the other types (MP3's varies with its quality setting).
  int kbitsPerSecond(int channels) const;
  // libsndfile's compression level for the types it encodes, or a negative
  // value where the library's default is kept (WAV, FLAC).
  double compressionLevel() const;
  bool takesTags() const { return kind_ != Kind::Wav; }

 private:
  explicit SoundFileType(Kind kind) : kind_(kind) {}
  Kind kind_;
};

}  // namespace Vexlora
