// vexlora-say's work once its arguments are parsed: list the voices, print the
// Mandarin reading of a text, or speak a text on the sound device, into a
// sound file, or into one sound file per chapter.
#pragma once

#include <QCoreApplication>
#include <QString>

#include "SubtitleFiles.h"
#include "book/BookChapter.h"

class TSpFileStream;
class TSpVoice;

namespace Vexlora {

struct SayOptions {
  bool listVoices = false;
  bool listFormats = false;
  bool pinyin = false;  // print the Mandarin reading instead of speaking
  bool dictionaryProblems = false;  // list the pronunciation dictionary's unusable lines on stderr first
  int voice = 0;
  int rate = 0;
  int volume = 100;
  int format = 22;
  QString output;     // empty: the sound device; "-" or "/dev/stdout": standard output;
                      // a character device (/dev/null, /dev/full): written into as a stream
  QString textFile;   // empty or "-": standard input
  QString chapters;   // a folder: one file per chapter there instead
  QString chapterType = QStringLiteral("mp3");  // the extension of those files
  SubtitleFiles::Format subtitles = SubtitleFiles::None;  // written beside each sound file
  int jobs = 0;  // engine processes rendering a file at once; 0: the voice's default
};

class SayCommand {
  Q_DECLARE_TR_FUNCTIONS(Vexlora::SayCommand)

 public:
  explicit SayCommand(SayOptions options) : options_(std::move(options)) {}
  // Throws std::runtime_error with a message for the user.
  void run();

 private:
  void listVoices(TSpVoice& voice);
  static void listFormats();
  // The text of the file or standard input; a book's own chapters go to bookChapters_.
  QString readText();
  void speakToDevice(TSpVoice& voice, const QString& text);
  void speakToFile(TSpVoice& voice, const QString& text);
  void speakChapters(TSpVoice& voice, const QString& text);
  // Renders text into the open stream and completes it; `label` goes before the
  // percentage shown on a terminal; `textBefore`: the document's text before
  // `text` (a chapter's), whose names it is read with.
  static void render(TSpVoice& voice, TSpFileStream& stream, const QString& text, const QString& label,
                     const QString& textBefore = {});
  // The subtitles of `text`, just rendered into `stream` as `audioFile`.
  void writeSubtitles(const QString& audioFile, const QString& text, TSpFileStream& stream) const;
  bool writesToStandardOutput() const;
  bool writesToDevice() const;

  SayOptions options_;
  BookChapters bookChapters_;
};

}  // namespace Vexlora
