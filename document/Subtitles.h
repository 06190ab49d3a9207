// Subtitles timed by the audio itself: each line of the text (SubtitleLines)
// starts where its first word is heard, as the export recorded it while
// rendering (WordTiming), and lasts until the next line starts or the audio
// ends. Written as LRC ([mm:ss.xx]) or SubRip (.srt, HH:MM:SS,mmm).
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "SubtitleLines.h"
#include "WordTiming.h"

namespace Vexlora {

struct SubtitleCue {
  std::int64_t startMs = 0;
  std::int64_t endMs = 0;
  QString text;
  friend bool operator==(const SubtitleCue&, const SubtitleCue&) = default;
};

// What an LRC file names in its header; empty values are left out.
struct LrcHeader {
  QString title;
  QString artist;
  QString album;
};

class Subtitles {
 public:
  // One cue per line that holds a word heard. A line where no word starts
  // (nothing in it is spoken, or the rendering ended before it) has no time
  // and is left out; a line that would start no later than the one before
  // joins that one, so the times always rise. Times are rounded down to the
  // millisecond; none is past the end of the audio.
  static std::vector<SubtitleCue> cues(const QString& text, const std::vector<TextSpan>& lines,
                                       const WordTimeline& timeline);

  // CR LF line ends, no byte-order mark.
  static QString lrc(const std::vector<SubtitleCue>& cues, const LrcHeader& header = {});
  static QString srt(const std::vector<SubtitleCue>& cues);

  // "[01:02.34]": minutes (two digits or more), seconds and hundredths.
  static QString lrcTime(std::int64_t ms);
  // "01:02:03,456".
  static QString srtTime(std::int64_t ms);
};

}  // namespace Vexlora
