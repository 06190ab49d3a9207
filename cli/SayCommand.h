// vexlora-say's work once its arguments are parsed: list the voices, print the
// Mandarin reading of a text, or speak a text on the sound device or into a
// WAV file.
#pragma once

#include <QString>

class TSpVoice;

namespace Vexlora {

struct SayOptions {
  bool listVoices = false;
  bool pinyin = false;  // print the Mandarin reading instead of speaking
  int voice = 0;
  int rate = 0;
  int volume = 100;
  int format = 22;
  QString output;     // empty: the sound device; "-" or "/dev/stdout": standard output;
                      // a character device (/dev/null, /dev/full): written into as a stream
  QString textFile;   // empty or "-": standard input
};

class SayCommand {
 public:
  explicit SayCommand(SayOptions options) : options_(std::move(options)) {}
  // Throws std::runtime_error with a message for the user.
  void run();

 private:
  void listVoices(TSpVoice& voice);
  QString readText() const;
  void speakToDevice(TSpVoice& voice, const QString& text);
  void speakToFile(TSpVoice& voice, const QString& text);
  bool writesToStandardOutput() const;
  bool writesToDevice() const;

  SayOptions options_;
};

}  // namespace Vexlora
