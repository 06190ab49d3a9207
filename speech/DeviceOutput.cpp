#include "DeviceOutput.h"

#include <algorithm>

#include "PulseAudioSink.h"
#include "Resampler.h"

namespace Vexlora {

namespace {
constexpr int kTickMs = 10;
// Audio kept ahead of the listener: queued here, in the sink and promised
// to the engine. Pausing stops the engine within this much.
constexpr double kAheadSeconds = 2.5;
// The server's latency estimate leaves the clock a hair short of the last
// sample: a position this close counts as played.
constexpr std::int64_t kClockSlackFrames = DeviceOutput::kRate / 200;
}  // namespace

DeviceOutput::DeviceOutput(QObject* parent) : SpeechOutput(parent) {
  timer_.setInterval(kTickMs);
  connect(&timer_, &QTimer::timeout, this, &DeviceOutput::tick);
}

DeviceOutput::~DeviceOutput() = default;

void DeviceOutput::prepare(const SpeechRequest& /*request*/) { open(); }

void DeviceOutput::open() {
  if (sink_) return;
  // A sink of its own connection each time: a sound server that restarted
  // since the last one is found again.
  sink_ = std::make_unique<PulseAudioSink>(kRate, paused_);
  connect(sink_.get(), &PulseAudioSink::failed, this, &DeviceOutput::onSinkFailed);
  // A fresh sink starts a fresh timeline.
  appended_ = pushed_ = 0;
  triggered_ = false;
  pending_.clear();
  pendingPos_ = 0;
}

void DeviceOutput::closeSink() {
  timer_.stop();
  if (!sink_) return;
  sink_->disconnect(this);
  // This may run inside the sink's own signal.
  sink_.release()->deleteLater();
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
  if (sink_) sink_->setPaused(paused);
}

void DeviceOutput::pushToSink() {
  if (!sink_) return;
  const std::size_t left = pending_.size() - pendingPos_;
  const std::size_t frames = std::min(left, sink_->bytesFree() / 2);
  if (frames > 0) {
    const std::size_t written = sink_->write(pending_.data() + pendingPos_, frames) / 2;
    pendingPos_ += written;
    pushed_ += static_cast<std::int64_t>(written);
    if (written > 0) triggered_ = false;
  }
  // The last request is complete and all of it is with the server: let it
  // play even if it is shorter than what the server waits for.
  if (!triggered_ && pendingPos_ == pending_.size() && !segments_.empty() && segments_.back().end >= 0) {
    sink_->playQueued();
    triggered_ = true;
  }
}

std::int64_t DeviceOutput::playedFrames() const {
  if (!sink_) return appended_;
  const std::int64_t played = sink_->playedFrames();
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

void DeviceOutput::onSinkFailed(const QString& reason) {
  const QString message = QStringLiteral("音频设备出错：%1").arg(reason);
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
