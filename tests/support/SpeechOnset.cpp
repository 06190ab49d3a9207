/*
 * Compares subtitle times with the recorded sound. The subtitle file is parsed into timed lines,
 * and for each line the samples are searched for the pause before it, whose end is taken as the
 * start of speech. Checks return an empty string on success and a description of the first fault
 * otherwise.
 */
#include "SpeechOnset.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

namespace TestSupport {

// Rows that do not fit the pattern, such as tags or lines without text, are skipped.
std::vector<TimedLine> readLrc(const QString& text) {
  static const QRegularExpression line(QStringLiteral("^\\[(\\d+):(\\d\\d)\\.(\\d\\d)\\](.+)$"));
  std::vector<TimedLine> result;
  for (const QString& row : text.split(QStringLiteral("\r\n"))) {
    const QRegularExpressionMatch m = line.match(row);
    if (!m.hasMatch()) continue;
    // The fraction is in hundredths: [01:02.50] gives 60000 + 2000 + 500 = 62500 ms.
    const qint64 ms = m.captured(1).toLongLong() * 60000 + m.captured(2).toLongLong() * 1000 + m.captured(3).toLongLong() * 10;
    result.push_back({ms, -1, m.captured(4)});
  }
  return result;
}

// Stricter than readLrc: one malformed cue makes the whole result empty.
std::vector<TimedLine> readSrt(const QString& text) {
  static const QRegularExpression times(
      QStringLiteral("^(\\d\\d):(\\d\\d):(\\d\\d),(\\d\\d\\d) --> (\\d\\d):(\\d\\d):(\\d\\d),(\\d\\d\\d)$"));
  const auto ms = [](const QRegularExpressionMatch& m, int first) {
    return m.captured(first).toLongLong() * 3600000 + m.captured(first + 1).toLongLong() * 60000 +
           m.captured(first + 2).toLongLong() * 1000 + m.captured(first + 3).toLongLong();
  };
  std::vector<TimedLine> result;
  for (const QString& block : text.split(QStringLiteral("\r\n\r\n"), Qt::SkipEmptyParts)) {
    const QStringList rows = block.split(QStringLiteral("\r\n"));
    if (rows.size() != 3) return {};  // every cue is number, times, one line of text
    const QRegularExpressionMatch m = times.match(rows[1]);
    // Cues must be numbered 1, 2, 3 without gaps.
    if (!m.hasMatch() || rows[0] != QString::number(result.size() + 1)) return {};
    result.push_back({ms(m, 1), ms(m, 5), rows[2]});
  }
  return result;
}

QString readText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

Onset onsetNear(const WavInfo& wav, qint64 ms, int toleranceMs) {
  if (wav.sampleRate <= 0 || wav.channels <= 0 || wav.frames <= 0) return {};
  const qint64 window = wav.sampleRate / 200;  // 5 ms
  // Frames left over after the last full window are ignored.
  const qint64 windows = wav.frames / window;
  std::vector<bool> sound(std::size_t(windows), false);
  for (qint64 w = 0; w < windows; ++w) {
    double sum = 0;
    for (qint64 f = w * window; f < (w + 1) * window; ++f)
      for (int c = 0; c < wav.channels; ++c) {
        // Scales 16-bit samples to the range -1 to 1, so the threshold below is relative to full
        // scale.
        const double s = wav.samples[std::size_t(f * wav.channels + c)] / 32768.0;
        sum += s * s;
      }
    sound[std::size_t(w)] = std::sqrt(sum / double(window * wav.channels)) > 0.00316;  // -50 dBFS
  }
  const auto at = [&](qint64 w) { return w * 1000 / 200; };
  // The quiet stretches (of 2 windows or more), and the last to begin in
  // time; sound from the very start starts at 0.
  Onset found{0, 0};
  for (qint64 w = 0; w < windows;) {
    if (sound[std::size_t(w)]) {
      ++w;
      continue;
    }
    const qint64 begin = w;
    while (w < windows && !sound[std::size_t(w)]) ++w;
    if (w - begin < 2 && begin > 0) continue;  // the file's start counts as a pause however short
    // Stretches come in time order, so the one kept last is the latest that begins early enough.
    if (at(begin) > ms + toleranceMs) break;
    // Quiet from window 40 up to sound at window 70 gives an onset at 350 ms after a pause of 150
    // ms. Quiet that runs to the end gives -1.
    found = {w < windows ? at(w) : -1, at(w - begin)};
  }
  return found;
}

QString checkOnset(const WavInfo& wav, qint64 ms, int toleranceMs) {
  const Onset onset = onsetNear(wav, ms, toleranceMs);
  if (onset.ms < 0) return QStringLiteral("no speech starts near %1 ms").arg(ms);
  if (std::abs(onset.ms - ms) > toleranceMs)
    return QStringLiteral("line at %1 ms, but speech starts at %2 ms (after %3 ms without sound)")
        .arg(ms).arg(onset.ms).arg(onset.pauseMs);
  return {};
}

QString checkSubtitleFile(const QString& audioFile, const QString& extension, const QStringList& texts,
                          int* afterPause) {
  if (afterPause) *afterPause = 0;
  const WavInfo wav = readWav(audioFile);
  if (!wav.valid()) return QStringLiteral("%1 cannot be read").arg(audioFile);
  const QFileInfo audio(audioFile);
  // Only the last suffix is dropped: a.b.wav goes with a.b.lrc.
  const QString path = audio.path() + u'/' + audio.completeBaseName() + u'.' + extension;
  const QString text = readText(path);
  const std::vector<TimedLine> lines = extension == QLatin1String("srt") ? readSrt(text) : readLrc(text);
  QStringList got;
  for (const TimedLine& line : lines) got << line.text;
  // An unreadable or malformed file has no lines, so it is reported here when texts were expected.
  if (got != texts) return QStringLiteral("%1 holds lines\n  %2\ninstead of\n  %3").arg(path, got.join(u'|'), texts.join(u'|'));
  const qint64 lengthMs = wav.frames * 1000 / wav.sampleRate;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0 && lines[i].startMs <= lines[i - 1].startMs) return QStringLiteral("%1: times do not rise").arg(lines[i].text);
    // LRC lines have endMs -1, which passes this check and the next.
    if (lines[i].endMs > lengthMs) return QStringLiteral("%1: ends after the sound (%2 ms)").arg(lines[i].text).arg(lengthMs);
    if (lines[i].endMs >= 0 && lines[i].endMs <= lines[i].startMs) return QStringLiteral("%1: ends as it starts").arg(lines[i].text);
    const QString fault = checkOnset(wav, lines[i].startMs);
    if (!fault.isEmpty()) return lines[i].text + QStringLiteral(": ") + fault;
    const Onset onset = onsetNear(wav, lines[i].startMs);
    // Onset and pause length are equal when the quiet stretch began at 0, as for a first line at
    // 100 ms after 100 ms of silence.
    if (afterPause && (onset.pauseMs >= 150 || onset.ms == onset.pauseMs)) ++*afterPause;  // or the file's start
  }
  return {};
}

}  // namespace TestSupport
