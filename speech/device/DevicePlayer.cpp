#include "DevicePlayer.h"

#include <algorithm>
#include <exception>

#include "PcmSamples.h"
#include "PulseAudioSink.h"
#include "Resampler.h"

namespace Vexlora {

namespace {
constexpr int kTickMs = 10;
// The server's latency estimate leaves the clock a hair short of the last
// sample: a position this close counts as played.
constexpr std::int64_t kClockSlackFrames = DevicePlayer::kRate / 200;
}  // namespace

DevicePlayer::DevicePlayer(QObject* parent) : QObject(parent), timer_(this) {
  timer_.setInterval(kTickMs);
  connect(&timer_, &QTimer::timeout, this, &DevicePlayer::tick);
}

DevicePlayer::~DevicePlayer() = default;

void DevicePlayer::prepare(int generation) {
  if (generation != generation_ || failureTold_) return;
  open();
}

bool DevicePlayer::open() {
  if (sink_) return true;
  // A sink of its own connection each time: a sound server that restarted
  // since the last one is found again.
  try {
    sink_ = std::make_unique<PulseAudioSink>(kRate, paused_, openTimeoutMs_);
  } catch (const std::exception& e) {
    dropAll();
    failureTold_ = true;
    emit failed(generation_, QString::fromUtf8(e.what()));
    return false;
  }
  connect(sink_.get(), &PulseAudioSink::failed, this, &DevicePlayer::onSinkFailed);
  // What was handed over while the stream opened goes to it now.
  sinkOpen_ = false;
  connect(sink_.get(), &PulseAudioSink::opened, this, [this] {
    sinkOpen_ = true;
    tick();
  });
  // A fresh sink starts a fresh timeline.
  appended_ = pushed_ = 0;
  triggered_ = false;
  pending_.clear();
  pendingPos_ = 0;
  return true;
}

void DevicePlayer::closeSink() {
  timer_.stop();
  sinkOpen_ = false;
  if (!sink_) return;
  sink_->disconnect(this);
  // This may run inside the sink's own signal.
  sink_.release()->deleteLater();
}

void DevicePlayer::dropAll() {
  segments_.clear();
  resampler_.reset();
  // Stopping the sink drops what the sound server still holds; the next
  // request opens a new one.
  closeSink();
  pending_.clear();
  pendingPos_ = 0;
}

void DevicePlayer::beginStream(int generation, int stream, int sampleRate) {
  // After a failure the owner clears before anything new is played.
  if (generation != generation_ || failureTold_) return;
  if (!open()) return;
  Segment segment;
  segment.stream = stream;
  segment.start = appended_;
  segment.sampleRate = sampleRate;
  segments_.push_back(std::move(segment));
  resampler_ = std::make_unique<Resampler>(sampleRate, kRate);
  timer_.start();
}

void DevicePlayer::write(std::string_view bytes, int volume, std::int64_t frames) {
  received_ += frames;
  if (!resampler_) return;  // dropped by a clear or a failure meanwhile
  const std::vector<std::int16_t> samples = pcmSamples(bytes, volume);
  append(resampler_->process(samples.data(), samples.size()));
  // The first samples of a stream are told as soon as the server has them,
  // not at the next look at the sink.
  if (!segments_.empty() && !segments_.front().started) tick();
  else pushToSink();
}

void DevicePlayer::append(const std::vector<std::int16_t>& samples) {
  if (pendingPos_ > 0 && pendingPos_ >= pending_.size() / 2) {
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pendingPos_));
    pendingPos_ = 0;
  }
  pending_.insert(pending_.end(), samples.begin(), samples.end());
  appended_ += static_cast<std::int64_t>(samples.size());
}

void DevicePlayer::word(std::uint64_t sampleOffset, int position, int length) {
  if (segments_.empty() || !resampler_) return;
  Segment& segment = segments_.back();
  const auto frame = segment.start + static_cast<std::int64_t>(sampleOffset * kRate / static_cast<std::uint64_t>(segment.sampleRate));
  segment.words.push_back({frame, position, length});
}

void DevicePlayer::endStream() {
  if (segments_.empty() || !resampler_) return;
  append(resampler_->flush());
  resampler_.reset();
  segments_.back().end = appended_;
  pushToSink();
  tick();
}

void DevicePlayer::clear(int generation) {
  generation_ = generation;
  failureTold_ = false;
  dropAll();
  emit progressed(received_, 0);
}

void DevicePlayer::setPaused(bool paused) {
  paused_ = paused;
  if (sink_) sink_->setPaused(paused);
}

void DevicePlayer::pushToSink() {
  if (!sink_) return;
  const std::size_t left = pending_.size() - pendingPos_;
  const std::size_t frames = std::min(left, sink_->bytesFree() / 2);
  if (frames > 0) {
    const std::int16_t* samples = pending_.data() + pendingPos_;
    if (gain_ < 100) {
      scaled_.assign(samples, samples + frames);
      for (std::int16_t& s : scaled_) s = static_cast<std::int16_t>(s * gain_ / 100);
      samples = scaled_.data();
    }
    const std::size_t written = sink_->write(samples, frames) / 2;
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

std::int64_t DevicePlayer::playedFrames() const {
  if (!sink_) return appended_;
  const std::int64_t played = sink_->playedFrames();
  return played + kClockSlackFrames >= pushed_ ? pushed_ : played;
}

void DevicePlayer::tick() {
  pushToSink();
  const std::int64_t played = playedFrames();
  while (!segments_.empty()) {
    Segment& segment = segments_.front();
    if (played < segment.start || (segment.start == pushed_ && segment.end != segment.start)) break;
    const int stream = segment.stream;
    if (!segment.started) {
      segment.started = true;
      emit streamStarted(generation_, stream);
      continue;
    }
    if (!segment.words.empty() && segment.words.front().frame <= played) {
      const WordMark w = segment.words.front();
      segment.words.pop_front();
      emit wordReached(generation_, stream, w.position, w.length);
      continue;
    }
    if (segment.end < 0 || played < segment.end) break;
    segments_.pop_front();
    emit streamEnded(generation_, stream);
  }
  if (segments_.empty()) timer_.stop();
  emit progressed(received_, appended_ - std::min(played, appended_));
  checkStall(played);
}

void DevicePlayer::checkStall(std::int64_t played) {
  const bool owed = pushed_ > played || pendingPos_ < pending_.size();
  if (!sinkOpen_ || paused_ || segments_.empty() || !owed || played != lastPlayed_) {
    lastPlayed_ = played;
    standingStill_.start();
    return;
  }
  if (standingStill_.elapsed() >= openTimeoutMs_) onSinkFailed(QStringLiteral("声音服务器没有响应"), false);
}

void DevicePlayer::onSinkFailed(const QString& reason, bool whileOpening) {
  const QString message = (whileOpening ? QStringLiteral("无法打开音频设备：%1") : QStringLiteral("音频设备出错：%1")).arg(reason);
  // A sink is opened only for a request on its way, so a sink that never
  // opened fails that request. One that broke later with nothing of the
  // user's playing (the sound server restarted while idle, say) leaves
  // nothing to report: the next request opens the device again, and is told
  // if it cannot.
  const bool someoneWaits = whileOpening || !segments_.empty();
  dropAll();
  if (someoneWaits) {
    failureTold_ = true;
    emit failed(generation_, message);
  }
}

}  // namespace Vexlora
