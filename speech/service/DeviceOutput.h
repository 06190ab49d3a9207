// Plays speech on the default sound device. The work (resampling, the
// queue of audio the sound server has not taken yet, the push into its
// stream, following the played position) is done by a DevicePlayer on a
// thread of this output's own, so that the thread of the window, which
// hands the audio over, never waits for the sound server and is never held
// up by it. The calls here post the work there; what the player tells comes
// back queued and is passed on as this output's signals.
#pragma once

#include <QString>
#include <QThread>
#include <cstdint>

#include "SpeechOutput.h"

namespace Vexlora {

class DevicePlayer;

class DeviceOutput : public SpeechOutput {
  Q_OBJECT
 public:
  explicit DeviceOutput(QObject* parent = nullptr);
  // Stops the sound at once and joins the thread.
  ~DeviceOutput() override;

  // Asks the player to open the sound device when it is not open, and
  // returns at once: a device that cannot be opened fails the request
  // through failed(), like one that breaks while playing.
  void prepare(const SpeechRequest& request) override;
  // deviceOpenMs: how long the sound server may take to open a stream.
  void setLimits(const SpeechLimits& limits) override;
  void beginStream(const SpeechRequest& request, int sampleRate) override;
  void write(std::string_view samples, int volume) override;
  void word(std::uint64_t sampleOffset, int position, int length) override;
  void endStream() override;
  void clear() override;
  bool isBusy() const override { return unfinished_ > 0; }
  std::int64_t room(int sampleRate) const override;

  void setPaused(bool paused) override;
  void setGain(int percent) override;
  SpeechError failureReason() const override { return SpeechError::AudioDevice; }

 private:
  template <typename Task>
  void post(Task&& task);
  bool current(int generation) const { return generation == generation_; }

  QThread thread_;
  DevicePlayer* player_;  // lives on thread_
  // Bumped by every clear: what the player tells of an earlier generation
  // is no longer anyone's.
  int generation_ = 0;
  int unfinished_ = 0;  // streams begun and not reported ended
  int sampleRate_ = 0;  // of the stream being handed over
  // Frames at the device's rate handed over in all, the player's count of
  // those it received and of those it holds unheard, as last told.
  std::int64_t handedOver_ = 0;
  std::int64_t received_ = 0;
  std::int64_t unplayed_ = 0;
};

}  // namespace Vexlora
