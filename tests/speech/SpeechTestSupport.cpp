#include "SpeechTestSupport.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <sndfile.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace SpeechTest {

QList<pid_t> engineChildren() {
  QList<pid_t> found;
  const pid_t self = getpid();
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool ok = false;
    const pid_t pid = entry.toInt(&ok);
    if (!ok) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    // pid (comm) state ppid ...
    const QByteArray line = stat.readAll();
    const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
    if (open < 0 || close < 0) continue;
    const QByteArray comm = line.mid(open + 1, close - open - 1);
    const QList<QByteArray> rest = line.mid(close + 2).split(' ');
    if (rest.size() < 2 || rest[1].toInt() != self) continue;
    if (comm == "vexlora-engine" && rest[0] != "Z") found << pid;
  }
  return found;
}

WavStats analyzeWav(const QString& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
  if (!f) throw std::runtime_error("cannot read " + path.toStdString());
  std::vector<double> samples(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_double(f, samples.data(), info.frames);
  sf_close(f);
  double sum = 0;
  for (double s : samples) sum += s * s;
  WavStats stats;
  const std::size_t window = static_cast<std::size_t>(info.samplerate / 50 * info.channels);
  for (std::size_t at = 0; window > 0 && at + window <= samples.size(); at += window) {
    double w = 0;
    for (std::size_t i = at; i < at + window; ++i) w += samples[i] * samples[i];
    if (std::sqrt(w / double(window)) > 0.01) stats.activeSeconds += 0.02;
  }
  stats.sampleRate = info.samplerate;
  stats.channels = info.channels;
  stats.frames = info.frames;
  stats.rms = samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
  return stats;
}

QString testSink() { return qEnvironmentVariable("VEXLORA_TEST_SINK"); }

}  // namespace SpeechTest
