/*
 * Maps the subtitle format to and from its setting name and writes the files that go with an
 * exported sound file. write() takes the paths from beside(), times the text once and hands the
 * same cues to each writer, so an LRC and an SRT of one export agree. refusal() reports a problem
 * as a returned message, while writeFile() checks its target again and throws, because the disk
 * can change between the two.
 */
#include "SubtitleFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

#include "OutputTarget.h"
#include "SubtitleLines.h"

namespace Vexlora {
namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

[[noreturn]] void fail(const QString& path, const QString& reason) {
  throw std::runtime_error(QStringLiteral("无法保存字幕文件“%1”：%2").arg(shown(path), reason).toStdString());
}

}  // namespace

QString SubtitleFiles::name(Format format) {
  switch (format) {
    case Lrc: return QStringLiteral("lrc");
    case Srt: return QStringLiteral("srt");
    case Both: return QStringLiteral("both");
    case None: break;
  }
  return QStringLiteral("none");
}

std::optional<SubtitleFiles::Format> SubtitleFiles::fromName(const QString& name) {
  // None is in the list, so "none" gives a Format and only an unknown name gives nullopt.
  for (const Format format : {None, Lrc, Srt, Both})
    if (name.compare(SubtitleFiles::name(format), Qt::CaseInsensitive) == 0) return format;
  return std::nullopt;
}

QStringList SubtitleFiles::beside(const QString& audioFile, Format format) {
  // Only the last suffix is dropped: "书.1.mp3" gives "书.1".
  const QFileInfo audio(audioFile);
  // "书.mp3" → "书"; a name without an extension is kept whole.
  const QString base = audio.path() + u'/' + (audio.suffix().isEmpty() ? audio.fileName() : audio.completeBaseName());
  QStringList files;
  // The formats are bits: Both is 3 and passes both tests, None is 0 and leaves the list empty.
  if (format & Lrc) files << base + QStringLiteral(".lrc");
  if (format & Srt) files << base + QStringLiteral(".srt");
  return files;
}

QString SubtitleFiles::refusal(const QStringList& files) {
  for (const QString& file : files) {
    OutputTarget::Refusal refusal;
    if (OutputTarget::check(file, refusal).isEmpty())
      return QStringLiteral("无法保存字幕文件“%1”：%2").arg(shown(file), refusal.reason);
  }
  return {};
}

QStringList SubtitleFiles::write(const QString& audioFile, Format format, const QString& text,
                                 const WordTimeline& timeline, const LrcHeader& header) {
  const QStringList files = beside(audioFile, format);
  if (files.isEmpty()) return files;
  const std::vector<SubtitleCue> cues = Subtitles::cues(text, SubtitleLines::of(text), timeline);
  for (const QString& file : files)
    writeFile(file, file.endsWith(QStringLiteral(".lrc")) ? Subtitles::lrc(cues, header) : Subtitles::srt(cues));
  return files;
}

void SubtitleFiles::writeFile(const QString& path, const QString& content) {
  OutputTarget::Refusal refusal;
  const QString target = OutputTarget::check(path, refusal);
  if (target.isEmpty()) fail(path, refusal.reason);
  QSaveFile file(target);  // a symbolic link is kept, the file it leads to replaced
  const QByteArray bytes = content.toUtf8();
  // The first step to fail skips the rest. Without a commit() QSaveFile discards what was written,
  // so an existing file keeps its old content.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    fail(path, file.errorString());
}

}  // namespace Vexlora
