#include "SayCommand.h"

#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <stdexcept>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PinyinReading.h"
#include "SpeechLib_TLB.h"
#include "SystemErrorText.h"
#include "TextFile.h"

namespace Vexlora {

void SayCommand::run() {
  TSpVoice voice;
  voice.setEventInterests(SVEAllEvents);
  if (options_.listVoices) {
    listVoices(voice);
    return;
  }
  const QString text = readText();
  if (options_.pinyin) {
    QTextStream(stdout) << PinyinReading::of(voice.enginePath(), text);
    return;
  }
  voice.setVoice(voice.GetVoices().Item(options_.voice));
  voice.setRate(options_.rate);
  voice.setVolume(options_.volume);
  if (options_.output.isEmpty()) {
    speakToDevice(voice, text);
  } else {
    speakToFile(voice, text);
  }
}

void SayCommand::listVoices(TSpVoice& voice) {
  const ISpeechObjectTokens tokens = voice.GetVoices();
  QTextStream out(stdout);
  for (int i = 0; i < tokens.Count(); ++i) out << i << '\t' << tokens.Item(i).GetDescription() << '\n';
}

QString SayCommand::readText() const {
  if (!options_.textFile.isEmpty() && options_.textFile != QLatin1String("-")) {
    return TextFile::read(options_.textFile).text;
  }
  QFile in;
  if (!in.open(stdin, QIODevice::ReadOnly)) throw std::runtime_error("无法读取标准输入");
  return QString::fromUtf8(in.readAll());
}

bool SayCommand::writesToStandardOutput() const {
  return options_.output == QLatin1String("-") || options_.output == QLatin1String("/dev/stdout");
}

// A device is never replaced like a file; written into, it gives its own
// answer (/dev/full: the disk is full).
bool SayCommand::writesToDevice() const {
  struct stat st {};
  return ::stat(QFile::encodeName(options_.output).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

void SayCommand::speakToDevice(TSpVoice& voice, const QString& text) {
  voice.Speak(text, SVSFlagsAsync);
  voice.WaitUntilDone(-1);
}

void SayCommand::speakToFile(TSpVoice& voice, const QString& text) {
  int device = -1;  // closed after the stream that writes into it is gone
  struct CloseDevice {
    int& fd;
    ~CloseDevice() {
      if (fd >= 0) ::close(fd);
    }
  } closeDevice{device};
  TSpFileStream stream;
  stream.Format().setType(options_.format);
  if (writesToStandardOutput()) {
    // Binary audio would only garble a terminal.
    if (isatty(STDOUT_FILENO)) throw std::runtime_error("标准输出是终端，不能把声音写到那里；请重定向到文件或管道");
    stream.OpenDescriptor(STDOUT_FILENO, QStringLiteral("标准输出"));
  } else if (writesToDevice()) {
    device = ::open(QFile::encodeName(options_.output).constData(), O_WRONLY | O_CLOEXEC);
    if (device < 0) {
      throw std::runtime_error(
          QStringLiteral("无法打开“%1”：%2").arg(options_.output, systemErrorText(errno)).toStdString());
    }
    stream.OpenDescriptor(device, options_.output);
  } else {
    stream.Open(options_.output, SSFMCreateForWrite, false);
  }
  try {
    voice.setAllowAudioOutputFormatChangesOnNextSet(false);
    voice.setAudioOutputStream(&stream);
    // Progress on a terminal: how far into the text the rendering is.
    const bool showProgress = isatty(STDERR_FILENO) && !text.isEmpty();
    int shown = -1;
    QObject::connect(&voice, &TSpVoice::Word, [&](int, int position, int length) {
      if (!showProgress) return;
      const int percent = static_cast<int>(100LL * (position + length) / text.size());
      if (percent == shown) return;
      shown = percent;
      std::fprintf(stderr, "\r%3d%%", percent);
      std::fflush(stderr);
    });
    voice.Speak(text, SVSFlagsAsync);
    voice.WaitUntilDone(-1);
    if (showProgress) std::fprintf(stderr, "\r100%%\n");
    stream.Close();
  } catch (...) {
    stream.Discard();
    throw;
  }
}

}  // namespace Vexlora
