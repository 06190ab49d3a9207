// The subtitle files written beside an exported sound file: "书.mp3" gets
// "书.lrc" and/or "书.srt" in the same folder. Written as every file the
// user owns is: aside, then renamed over the old one in one step.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "Subtitles.h"
#include "WordTiming.h"

namespace Vexlora {

class SubtitleFiles {
 public:
  enum Format { None = 0, Lrc = 1, Srt = 2, Both = Lrc | Srt };

  // "none", "lrc", "srt", "both" (as settings and the command line name them).
  static QString name(Format format);
  static std::optional<Format> fromName(const QString& name);

  // The subtitle files for `audioFile`, LRC first.
  static QStringList beside(const QString& audioFile, Format format);
  // The first of `files` that could not be replaced or created (a folder, a
  // device, a read-only file, a folder not writable), with the reason, or
  // an empty string. Touches nothing.
  static QString refusal(const QStringList& files);

  // Times the lines of `text` by `timeline` and writes the files beside
  // `audioFile`; returns their names. Throws std::runtime_error with a
  // message for the user when one cannot be written (those written before
  // it stay).
  static QStringList write(const QString& audioFile, Format format, const QString& text,
                           const WordTimeline& timeline, const LrcHeader& header = {});
  // Writes `content` as UTF-8 to `path`, aside first and renamed over it.
  static void writeFile(const QString& path, const QString& content);
};

}  // namespace Vexlora
