#include "Subtitles.h"

#include <algorithm>

#include "OneLine.h"

namespace Vexlora {
namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// LRC has no escapes: a "[" in a tag value could close the tag early, and
// one in a line's text could be read as another time ("[59:00.00]") or tag.
// Square brackets are written as parentheses; the text stays on its line.
QString lrcText(const QString& value) {
  QString text = OneLine::of(value);
  text.replace(u'[', u'(').replace(u']', u')');
  return text;
}

}  // namespace

std::vector<SubtitleCue> Subtitles::cues(const QString& text, const std::vector<TextSpan>& lines,
                                         const WordTimeline& timeline) {
  std::vector<SubtitleCue> result;
  if (timeline.sampleRate <= 0) return result;
  const auto toMs = [&](std::int64_t sample) {
    const std::int64_t clamped = std::clamp<std::int64_t>(sample, 0, timeline.totalSamples);
    return clamped * 1000 / timeline.sampleRate;
  };
  const std::vector<WordTiming>& words = timeline.words;
  std::size_t w = 0;
  for (const TextSpan& line : lines) {
    // Words before this line belong to lines already done (or to none).
    while (w < words.size() && words[w].position < line.start) ++w;
    if (w == words.size() || words[w].position >= line.end()) continue;
    const std::int64_t start = toMs(words[w].sample);
    const QString shown = SubtitleLines::display(text, line);
    if (!result.empty() && start <= result.back().startMs) {
      result.back().text += u' ' + shown;
      continue;
    }
    result.push_back({start, 0, shown});
  }
  const std::int64_t end = toMs(timeline.totalSamples);
  for (std::size_t i = 0; i < result.size(); ++i)
    result[i].endMs = i + 1 < result.size() ? result[i + 1].startMs : std::max(end, result[i].startMs);
  return result;
}

QString Subtitles::lrcTime(std::int64_t ms) {
  const std::int64_t hundredths = ms / 10;
  return QStringLiteral("[%1:%2.%3]")
      .arg(hundredths / 6000, 2, 10, QChar(u'0'))
      .arg(hundredths / 100 % 60, 2, 10, QChar(u'0'))
      .arg(hundredths % 100, 2, 10, QChar(u'0'));
}

QString Subtitles::srtTime(std::int64_t ms) {
  return QStringLiteral("%1:%2:%3,%4")
      .arg(ms / 3600000, 2, 10, QChar(u'0'))
      .arg(ms / 60000 % 60, 2, 10, QChar(u'0'))
      .arg(ms / 1000 % 60, 2, 10, QChar(u'0'))
      .arg(ms % 1000, 3, 10, QChar(u'0'));
}

QString Subtitles::lrc(const std::vector<SubtitleCue>& cues, const LrcHeader& header) {
  QString out;
  const auto tag = [&](const char* name, const QString& value) {
    if (!value.trimmed().isEmpty()) out += QStringLiteral("[%1:%2]").arg(QLatin1String(name), lrcText(value)) + kLineEnd;
  };
  tag("ti", header.title);
  tag("ar", header.artist);
  tag("al", header.album);
  for (const SubtitleCue& cue : cues) out += lrcTime(cue.startMs) + lrcText(cue.text) + kLineEnd;
  // An empty timed line at the end clears the last one when the audio ends.
  if (!cues.empty()) out += lrcTime(cues.back().endMs) + kLineEnd;
  return out;
}

QString Subtitles::srt(const std::vector<SubtitleCue>& cues) {
  QString out;
  for (std::size_t i = 0; i < cues.size(); ++i) {
    out += QString::number(i + 1) + kLineEnd;
    out += srtTime(cues[i].startMs) + QStringLiteral(" --> ") + srtTime(cues[i].endMs) + kLineEnd;
    // A blank line would end the cue early.
    out += OneLine::of(cues[i].text) + kLineEnd + kLineEnd;
  }
  return out;
}

}  // namespace Vexlora
