#include "DeviceOutput.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "DevicePlayer.h"

namespace Vexlora {

namespace {
// Audio kept ahead of the listener: queued, in the sink and promised to the
// engine. Pausing stops the engine within this much.
constexpr double kAheadSeconds = 2.5;
}  // namespace

DeviceOutput::DeviceOutput(QObject* parent) : SpeechOutput(parent), player_(new DevicePlayer) {
  thread_.setObjectName(QStringLiteral("SoundDevice"));
  player_->moveToThread(&thread_);
  thread_.start();
  connect(player_, &DevicePlayer::streamStarted, this, [this](int generation, int stream) {
    if (current(generation)) emit streamStarted(stream);
  });
  connect(player_, &DevicePlayer::wordReached, this, [this](int generation, int stream, int position, int length) {
    if (current(generation)) emit wordReached(stream, position, length);
  });
  connect(player_, &DevicePlayer::streamEnded, this, [this](int generation, int stream) {
    if (!current(generation)) return;
    if (unfinished_ > 0) --unfinished_;
    emit streamEnded(stream);
  });
  connect(player_, &DevicePlayer::progressed, this, [this](std::int64_t received, std::int64_t unplayed) {
    received_ = received;
    unplayed_ = unplayed;
    emit progressed();
  });
  connect(player_, &DevicePlayer::failed, this, [this](int generation, const QString& message) {
    if (!current(generation)) return;
    // The player has dropped everything: nothing is left to report.
    unfinished_ = 0;
    emit failed(message);
  });
}

DeviceOutput::~DeviceOutput() {
  disconnect(player_, nullptr, this, nullptr);
  // The player (and with it the sound server's stream) goes on its own
  // thread, after the calls posted before it, and before the thread ends.
  // Waited for: a quit that came before the thread's loop had started
  // would end the thread with the deletion still posted, and the player
  // and its calls lost.
  QMetaObject::invokeMethod(player_, [player = player_] { delete player; }, Qt::BlockingQueuedConnection);
  thread_.quit();
  thread_.wait();
}

template <typename Task>
void DeviceOutput::post(Task&& task) {
  QMetaObject::invokeMethod(player_, std::forward<Task>(task), Qt::QueuedConnection);
}

void DeviceOutput::prepare(const SpeechRequest& /*request*/) {
  post([player = player_, generation = generation_] { player->prepare(generation); });
}

void DeviceOutput::setLimits(const SpeechLimits& limits) {
  post([player = player_, ms = limits.deviceOpenMs] { player->setOpenTimeout(ms); });
}

void DeviceOutput::beginStream(const SpeechRequest& request, int sampleRate) {
  ++unfinished_;
  sampleRate_ = sampleRate > 0 ? sampleRate : DevicePlayer::kRate;
  post([player = player_, generation = generation_, stream = request.stream, sampleRate] {
    player->beginStream(generation, stream, sampleRate);
  });
}

void DeviceOutput::write(std::string_view samples, int volume) {
  const auto frames = static_cast<std::int64_t>(samples.size() / 2) * DevicePlayer::kRate / sampleRate_;
  handedOver_ += frames;
  post([player = player_, block = std::string(samples), volume, frames] { player->write(block, volume, frames); });
}

void DeviceOutput::word(std::uint64_t sampleOffset, int position, int length) {
  post([player = player_, sampleOffset, position, length] { player->word(sampleOffset, position, length); });
}

void DeviceOutput::endStream() {
  post([player = player_] { player->endStream(); });
}

void DeviceOutput::clear() {
  ++generation_;
  unfinished_ = 0;
  post([player = player_, generation = generation_] { player->clear(generation); });
}

std::int64_t DeviceOutput::room(int sampleRate) const {
  const double unplayed = static_cast<double>(unplayed_ + (handedOver_ - received_)) / DevicePlayer::kRate;
  return static_cast<std::int64_t>((kAheadSeconds - unplayed) * sampleRate) * 2;
}

void DeviceOutput::setGain(int percent) {
  post([player = player_, percent] { player->setGain(percent); });
}

void DeviceOutput::setPaused(bool paused) {
  post([player = player_, paused] { player->setPaused(paused); });
}

}  // namespace Vexlora
