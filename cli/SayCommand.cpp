#include "SayCommand.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <stdexcept>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ChapterFiles.h"
#include "ChapterFinder.h"
#include "DictionaryProblems.h"
#include "PinyinReading.h"
#include "SoundFileType.h"
#include "SpeechLib_TLB.h"
#include "SystemErrorText.h"
#include "TextFile.h"
#include "VoiceWaits.h"
#include "book/BookChapterRanges.h"
#include "book/BookImporter.h"
#include "book/ImportControl.h"

namespace Vexlora {

void SayCommand::run() {
  if (options_.listFormats) return listFormats();
  TSpVoice voice;
  voice.setEventInterests(SVEAllEvents);
  // The lines of the dictionary that cannot be used, with their numbers; the
  // engine skips them when it reads.
  if (options_.dictionaryProblems) std::fputs(DictionaryProblems::of(voice.enginePath()).toUtf8().constData(), stderr);
  if (options_.listVoices) {
    listVoices(voice);
    return;
  }
  const QString text = readText();
  if (options_.pinyin) {
    QTextStream(stdout) << PinyinReading::of(voice.enginePath(), text);
    return;
  }
  // An export lists the voices through its own engine, started with the
  // jobs asked for: reading aloud's engine would only be started to list.
  const bool exports = !options_.chapters.isEmpty() || !options_.output.isEmpty();
  if (options_.jobs > 0) voice.setExportJobs(options_.jobs);
  voice.setVoice(VoiceWaits::voices(voice, exports).Item(options_.voice));
  voice.setRate(options_.rate);
  voice.setVolume(options_.volume);
  if (!options_.chapters.isEmpty()) {
    speakChapters(voice, text);
  } else if (options_.output.isEmpty()) {
    speakToDevice(voice, text);
  } else {
    speakToFile(voice, text);
  }
}

void SayCommand::listVoices(TSpVoice& voice) {
  const ISpeechObjectTokens tokens = VoiceWaits::voices(voice);
  QTextStream out(stdout);
  for (int i = 0; i < tokens.Count(); ++i) out << i << '\t' << tokens.Item(i).GetDescription() << '\n';
}

void SayCommand::listFormats() {
  QTextStream out(stdout);
  for (const SoundFileType& type : SoundFileType::all()) out << '.' << type.extension() << '\t' << type.description() << '\n';
}

QString SayCommand::readText() {
  if (!options_.textFile.isEmpty() && options_.textFile != QLatin1String("-")) {
    // A book is read as its plain text in reading order, with its own chapters.
    if (BookImporter::isBook(options_.textFile)) {
      ImportControl control;
      ImportedBook book = BookImporter::import(options_.textFile, control);
      bookChapters_ = std::move(book.chapters);
      return std::move(book.text);
    }
    return TextFile::read(options_.textFile).text;
  }
  QFile in;
  if (!in.open(stdin, QIODevice::ReadOnly)) throw std::runtime_error(tr("无法读取标准输入").toStdString());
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
  VoiceWaits::untilDone(voice);
}

void SayCommand::speakToFile(TSpVoice& voice, const QString& text) {
  // Subtitles go beside a file, under its name: a stream has neither.
  if (options_.subtitles != SubtitleFiles::None && (writesToStandardOutput() || writesToDevice()))
    throw std::runtime_error(tr("--subtitles 只能与写入普通文件的 --output 或 --chapters 一起使用").toStdString());
  const QStringList subtitleFiles = SubtitleFiles::beside(options_.output, options_.subtitles);
  if (const QString refusal = SubtitleFiles::refusal(subtitleFiles); !refusal.isEmpty())
    throw std::runtime_error(refusal.toStdString());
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
    if (isatty(STDOUT_FILENO)) throw std::runtime_error(tr("标准输出是终端，不能把声音写到那里；请重定向到文件或管道").toStdString());
    stream.OpenDescriptor(STDOUT_FILENO, tr("标准输出"));
  } else if (writesToDevice()) {
    device = ::open(QFile::encodeName(options_.output).constData(), O_WRONLY | O_CLOEXEC);
    if (device < 0) {
      throw std::runtime_error(
          tr("无法打开“%1”：%2").arg(options_.output, systemErrorText(errno)).toStdString());
    }
    stream.OpenDescriptor(device, options_.output);
  } else {
    SoundFileTags& tags = stream.Tags();
    tags.title = QFileInfo(options_.output).completeBaseName();
    tags.artist = voice.Voice().GetDescription();
    if (!options_.textFile.isEmpty() && options_.textFile != QLatin1String("-"))
      tags.album = QFileInfo(options_.textFile).completeBaseName();
    stream.setKeepWordTimes(!subtitleFiles.isEmpty());
    stream.Open(options_.output, SSFMCreateForWrite, false);
  }
  render(voice, stream, text, QString());
  writeSubtitles(options_.output, text, stream);
}

void SayCommand::writeSubtitles(const QString& audioFile, const QString& text, TSpFileStream& stream) const {
  if (options_.subtitles == SubtitleFiles::None) return;
  const SoundFileTags& tags = stream.Tags();
  try {
    SubtitleFiles::write(audioFile, options_.subtitles, text, stream.wordTimeline(), {tags.title, tags.artist, tags.album});
  } catch (const std::exception& e) {
    throw std::runtime_error(
        tr("%1（声音文件“%2”已经保存）").arg(QString::fromUtf8(e.what()), audioFile).toStdString());
  }
}

void SayCommand::render(TSpVoice& voice, TSpFileStream& stream, const QString& text, const QString& label,
                        const QString& textBefore) {
  // Progress on a terminal: how far into the text the rendering is.
  const bool showProgress = isatty(STDERR_FILENO) && !text.isEmpty();
  const QByteArray prefix = label.toUtf8();
  int shown = -1;
  const QMetaObject::Connection progress = QObject::connect(&voice, &TSpVoice::Word, [&](int, int position, int length) {
    if (!showProgress) return;
    const int percent = static_cast<int>(100LL * (position + length) / text.size());
    if (percent == shown) return;
    shown = percent;
    std::fprintf(stderr, "\r%s%3d%%", prefix.constData(), percent);
    std::fflush(stderr);
  });
  try {
    voice.setAllowAudioOutputFormatChangesOnNextSet(false);
    voice.setAudioOutputStream(&stream);
    voice.Speak(text, SVSFlagsAsync, textBefore);
    VoiceWaits::untilDone(voice);
    if (showProgress) std::fprintf(stderr, "\r%s100%%\n", prefix.constData());
    stream.Close();
  } catch (...) {
    QObject::disconnect(progress);
    voice.setAudioOutputStream(nullptr);
    stream.Discard();
    throw;
  }
  QObject::disconnect(progress);
  voice.setAudioOutputStream(nullptr);
}

// One file per chapter in the folder, then the playlist. Nothing in the
// folder is replaced: a person cannot be asked here, so the command stops
// before rendering when a name is taken. An error or interruption leaves the
// chapters already finished and removes only the one being written.
void SayCommand::speakChapters(TSpVoice& voice, const QString& text) {
  const SoundFileType* type = SoundFileType::forExtension(options_.chapterType);
  if (!type) throw std::runtime_error(tr("不支持的声音文件类型“%1”；可用的类型见 --list-formats")
                                          .arg(options_.chapterType).toStdString());
  const QDir folder(options_.chapters);
  // A folder named for the book is usually new: it is made, with the
  // folders above it, as mkdir -p would.
  std::error_code made;
  std::filesystem::create_directories(QFile::encodeName(options_.chapters).toStdString(), made);
  if (made) {
    throw std::runtime_error(
        tr("无法建立文件夹“%1”：%2").arg(options_.chapters, systemErrorText(made.value())).toStdString());
  }
  const QString book = options_.textFile.isEmpty() || options_.textFile == QLatin1String("-")
                           ? QString() : QFileInfo(options_.textFile).completeBaseName();
  // A book's own table of contents comes first; plain text has its headings found.
  std::vector<Chapter> chapters =
      bookChapters_.isEmpty() ? ChapterFinder::find(text) : BookChapterRanges::of(bookChapters_, text);
  // A text without headings is one chapter.
  if (chapters.empty()) chapters.push_back({book.isEmpty() ? tr("全文") : book, 0, text.size()});
  const std::vector<QString> names = ChapterFiles::fileNames(chapters, type->extension());
  const QString playlist = folder.filePath(ChapterFiles::playlistName(book));
  QStringList subtitleFiles;
  for (const QString& name : names) {
    subtitleFiles << SubtitleFiles::beside(folder.filePath(name), options_.subtitles);
    if (QFileInfo::exists(folder.filePath(name)))
      throw std::runtime_error(tr("“%1”已存在，不会被覆盖；请换一个文件夹").arg(folder.filePath(name)).toStdString());
  }
  for (const QString& file : subtitleFiles)
    if (QFileInfo::exists(file))
      throw std::runtime_error(tr("“%1”已存在，不会被覆盖；请换一个文件夹").arg(file).toStdString());
  if (const QString refusal = SubtitleFiles::refusal(subtitleFiles); !refusal.isEmpty())
    throw std::runtime_error(refusal.toStdString());
  if (QFileInfo::exists(playlist))
    throw std::runtime_error(tr("“%1”已存在，不会被覆盖；请换一个文件夹").arg(playlist).toStdString());

  for (std::size_t i = 0; i < chapters.size(); ++i) {
    TSpFileStream stream;
    stream.Format().setType(options_.format);
    stream.Tags() = SoundFileTags{chapters[i].title, voice.Voice().GetDescription(), book, int(i) + 1};
    stream.setKeepWordTimes(options_.subtitles != SubtitleFiles::None);
    stream.Open(folder.filePath(names[i]), SSFMCreateForWrite, false);
    const QString label = QStringLiteral("[%1/%2] %3 ").arg(i + 1).arg(chapters.size()).arg(names[i]);
    const QString chapter = text.mid(chapters[i].start, chapters[i].length);
    render(voice, stream, chapter, label, text.left(chapters[i].start));
    writeSubtitles(folder.filePath(names[i]), chapter, stream);
  }
  QSaveFile list(playlist);  // written beside and renamed, as the sound files
  if (!list.open(QIODevice::WriteOnly) || list.write(ChapterFiles::playlist(chapters, names)) < 0 || !list.commit())
    throw std::runtime_error(tr("无法保存播放列表“%1”：%2").arg(playlist, list.errorString()).toStdString());
}

}  // namespace Vexlora
