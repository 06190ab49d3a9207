#include "DeviceOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QThread>
#include <algorithm>
#include <stdexcept>

#include "Resampler.h"

namespace Vexlora {

namespace {
constexpr int kTickMs = 10;
// Audio kept ahead of the listener: queued here, in the sink and promised
// to the engine. Pausing stops the engine within this much.
constexpr double kAheadSeconds = 2.5;
// The sink's clock stops a hair short of the last sample (rounding of its
// microseconds): a position this close counts as played.
constexpr std::int64_t kClockSlackFrames = DeviceOutput::kRate / 200;
// Qt's PulseAudio backend tears its connection down at process exit without
// holding the connection's lock; a server reply still on its way then (the
// answer to closing a stream) aborts the program inside libpulse. An output
// going away waits this long after closing its stream, so those replies have
// arrived before anything can exit.
constexpr qint64 kServerReplyMs = 150;

QString sinkErrorText(QAudio::Error error) {
  switch (error) {
    case QAudio::OpenError: return QStringLiteral("无法连接声音服务器");
    case QAudio::IOError: return QStringLiteral("声音设备读写出错");
    case QAudio::UnderrunError: return QStringLiteral("声音数据供应不足");
    case QAudio::FatalError: return QStringLiteral("声音服务器已断开");
    case QAudio::NoError: break;
  }
  return QStringLiteral("未知错误");
}
}  // namespace

DeviceOutput::DeviceOutput(QObject* parent) : SpeechOutput(parent) {
  timer_.setInterval(kTickMs);
  connect(&timer_, &QTimer::timeout, this, &DeviceOutput::tick);
}

DeviceOutput::~DeviceOutput() {
  closeSink();
  if (sinceSinkClosed_.isValid() && sinceSinkClosed_.elapsed() < kServerReplyMs)
    QThread::msleep(static_cast<unsigned long>(kServerReplyMs - sinceSinkClosed_.elapsed()));
}

void DeviceOutput::prepare(const SpeechRequest& /*request*/) { open(); }

void DeviceOutput::open() {
  if (sink_) return;
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) throw std::runtime_error("无法打开音频设备：没有可用的声音输出设备（声音服务器没有运行？）");
  QAudioFormat format;
  format.setSampleRate(kRate);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Int16);
  auto sink = std::make_unique<QAudioSink>(device, format);
  QIODevice* io = sink->start();
  if (sink->error() != QAudio::NoError || !io) {
    const QString why = sinkErrorText(sink->error());
    sink->stop();
    throw std::runtime_error(QStringLiteral("无法打开音频设备：%1（%2）").arg(why, device.description()).toStdString());
  }
  if (paused_) sink->suspend();
  connect(sink.get(), &QAudioSink::stateChanged, this, &DeviceOutput::onStateChanged);
  sink_ = std::move(sink);
  io_ = io;
  // A fresh sink starts a fresh timeline.
  appended_ = pushed_ = clockOffset_ = 0;
  pending_.clear();
  pendingPos_ = 0;
}

void DeviceOutput::closeSink() {
  timer_.stop();
  if (!sink_) return;
  sink_->disconnect(this);
  sink_->stop();
  sinceSinkClosed_.start();
  // Deleting a QAudioSink runs the event loop (Qt 6.4), so it must not happen
  // inside the sink's own signals nor while the objects that own this output
  // are being destroyed: leave it to the event loop. A sink stopped at exit
  // has already closed its stream.
  sink_.release()->deleteLater();
  io_ = nullptr;
}

void DeviceOutput::beginStream(const SpeechRequest& request, int sampleRate) {
  open();
  Segment segment;
  segment.stream = request.stream;
  segment.start = appended_;
  segment.sampleRate = sampleRate;
  segments_.push_back(std::move(segment));
  resampler_ = std::make_unique<Resampler>(sampleRate, kRate);
  timer_.start();
}

void DeviceOutput::write(const std::int16_t* samples, std::size_t count) {
  if (!resampler_) return;
  append(resampler_->process(samples, count));
  pushToSink();
}

void DeviceOutput::append(const std::vector<std::int16_t>& samples) {
  if (pendingPos_ > 0 && pendingPos_ >= pending_.size() / 2) {
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pendingPos_));
    pendingPos_ = 0;
  }
  pending_.insert(pending_.end(), samples.begin(), samples.end());
  appended_ += static_cast<std::int64_t>(samples.size());
}

void DeviceOutput::word(std::uint64_t sampleOffset, int position, int length) {
  if (segments_.empty()) return;
  Segment& segment = segments_.back();
  const auto frame = segment.start + static_cast<std::int64_t>(sampleOffset * kRate / static_cast<std::uint64_t>(segment.sampleRate));
  segment.words.push_back({frame, position, length});
}

void DeviceOutput::endStream() {
  if (segments_.empty()) return;
  if (resampler_) append(resampler_->flush());
  resampler_.reset();
  segments_.back().end = appended_;
  pushToSink();
  tick();
}

void DeviceOutput::clear() {
  segments_.clear();
  resampler_.reset();
  // Stopping the sink drops what the sound server still holds; the next
  // request opens a new one.
  closeSink();
  pending_.clear();
  pendingPos_ = 0;
}

std::int64_t DeviceOutput::room(int sampleRate) const {
  const double unplayed = static_cast<double>(appended_ - std::min(playedFrames(), appended_)) / kRate;
  return static_cast<std::int64_t>((kAheadSeconds - unplayed) * sampleRate) * 2;
}

void DeviceOutput::setPaused(bool paused) {
  paused_ = paused;
  if (!sink_) return;
  if (paused) sink_->suspend();
  else sink_->resume();
}

void DeviceOutput::pushToSink() {
  if (!sink_ || !io_) return;
  const std::int64_t played = sinkClock();
  if (played > pushed_) clockOffset_ += played - pushed_;  // the sink ran dry and its clock went on
  const std::size_t left = pending_.size() - pendingPos_;
  const auto frames = std::min<std::size_t>(left, static_cast<std::size_t>(std::max<qsizetype>(sink_->bytesFree(), 0)) / 2);
  if (frames == 0) return;
  const qint64 written = io_->write(reinterpret_cast<const char*>(pending_.data() + pendingPos_), static_cast<qint64>(frames * 2));
  if (written <= 0) return;
  pendingPos_ += static_cast<std::size_t>(written / 2);
  pushed_ += written / 2;
}

// Frames the sink has played, on this output's timeline.
std::int64_t DeviceOutput::sinkClock() const {
  return (sink_->processedUSecs() * kRate + 500000) / 1000000 - clockOffset_;
}

std::int64_t DeviceOutput::playedFrames() const {
  if (!sink_) return appended_;
  const std::int64_t played = sinkClock();
  return played + kClockSlackFrames >= pushed_ ? pushed_ : played;
}

void DeviceOutput::tick() {
  pushToSink();
  const std::int64_t played = playedFrames();
  // Emitting may lead the listener to clear this output: work on the front
  // segment afresh each time.
  while (!segments_.empty()) {
    Segment& segment = segments_.front();
    if (played < segment.start || (segment.start == pushed_ && segment.end != segment.start)) break;
    const int stream = segment.stream;
    if (!segment.started) {
      segment.started = true;
      emit streamStarted(stream);
      continue;
    }
    if (!segment.words.empty() && segment.words.front().frame <= played) {
      const WordMark w = segment.words.front();
      segment.words.pop_front();
      emit wordReached(stream, w.position, w.length);
      continue;
    }
    if (segment.end < 0 || played < segment.end) break;
    segments_.pop_front();
    emit streamEnded(stream);
  }
  if (segments_.empty()) timer_.stop();
  emit progressed();
}

void DeviceOutput::onStateChanged(QAudio::State state) {
  if (state != QAudio::StoppedState || !sink_) return;
  const QAudio::Error error = sink_->error();
  if (error != QAudio::FatalError && error != QAudio::IOError && error != QAudio::OpenError) return;
  const QString message = QStringLiteral("音频设备出错：%1").arg(sinkErrorText(error));
  const bool playing = !segments_.empty();
  segments_.clear();
  resampler_.reset();
  closeSink();
  // With nothing of the user's playing (the sound server restarted while
  // idle, say) there is nothing to report: the next request opens the device
  // again, and says so at once if it cannot.
  if (playing) emit failed(message);
}

}  // namespace Vexlora
