// Checks subtitles against the sound they were written for: where each line
// says speech starts, and where the recording shows it does.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "WavFile.h"

namespace TestSupport {

struct TimedLine {
  qint64 startMs = 0;
  qint64 endMs = -1;  // -1: the format has none (LRC)
  QString text;
};

// The timed lines of an LRC text (lines "[mm:ss.xx]text" with text) or of
// an SRT text (blocks of number, "start --> end" and text).
std::vector<TimedLine> readLrc(const QString& text);
std::vector<TimedLine> readSrt(const QString& text);
// The file's text, as UTF-8.
QString readText(const QString& path);

// Sound is any 5 ms louder than -50 dBFS (the engines' pauses are digital
// silence; a stop consonant's closure is silent too, its burst is not).
// Where speech starts for a line said to start at `ms`: the end of the
// last stretch of at least 10 ms without sound that begins no later than
// ms + toleranceMs. `pauseMs` gets that stretch's length (a sentence pause
// is a few hundred ms; a voice switching languages leaves only tens).
struct Onset {
  qint64 ms = -1;  // -1: no sound follows
  qint64 pauseMs = 0;
};
Onset onsetNear(const WavInfo& wav, qint64 ms, int toleranceMs = 50);

// Whether speech starts within `toleranceMs` of `ms`. Empty when it does,
// otherwise what was found.
QString checkOnset(const WavInfo& wav, qint64 ms, int toleranceMs = 50);

// The timed lines of the subtitle file beside `audioFile` ("x.wav" →
// "x.lrc" or "x.srt", as `extension` says) checked against its sound: their
// texts are `texts`, their times rise, every line starts within 50 ms of
// where speech starts, and none ends past the end. Empty when all hold,
// otherwise the first fault. `afterPause` counts the lines that start after
// a pause of 150 ms or more, where an onset cannot be mistaken.
QString checkSubtitleFile(const QString& audioFile, const QString& extension, const QStringList& texts,
                          int* afterPause = nullptr);

}  // namespace TestSupport
