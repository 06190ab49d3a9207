// Plays speech on the default sound device through one PulseAudio stream
// (22050 Hz mono 16-bit; other rates are resampled). Audio is kept in a
// queue and pushed as the sink has room; events fire when the sink's played
// position passes them, so they follow what is heard.
#pragma once

#include <QString>
#include <QTimer>
#include <deque>
#include <memory>
#include <vector>

#include "SpeechOutput.h"

namespace Vexlora {

class PulseAudioSink;
class Resampler;

class DeviceOutput : public SpeechOutput {
  Q_OBJECT
 public:
  static constexpr int kRate = 22050;

  explicit DeviceOutput(QObject* parent = nullptr);
  ~DeviceOutput() override;

  // Opens the sink when it is not open. Throws "无法打开音频设备：…".
  void prepare(const SpeechRequest& request) override;
  void beginStream(const SpeechRequest& request, int sampleRate) override;
  void write(const std::int16_t* samples, std::size_t count) override;
  void word(std::uint64_t sampleOffset, int position, int length) override;
  void endStream() override;
  void clear() override;
  bool isBusy() const override { return !segments_.empty(); }
  std::int64_t room(int sampleRate) const override;

  void setPaused(bool paused) override;
  SpeechError failureReason() const override { return SpeechError::AudioDevice; }

 private:
  struct WordMark {
    std::int64_t frame;
    int position;
    int length;
  };
  // One request's place on the timeline (frames appended since the sink opened).
  struct Segment {
    int stream = 0;
    std::int64_t start = 0;
    std::int64_t end = -1;  // known once the request is complete
    int sampleRate = kRate;
    bool started = false;
    std::deque<WordMark> words;
  };

  void open();
  void closeSink();
  void append(const std::vector<std::int16_t>& samples);
  void tick();
  void pushToSink();
  std::int64_t playedFrames() const;
  void onSinkFailed(const QString& reason);

  std::unique_ptr<PulseAudioSink> sink_;
  bool triggered_ = false;  // the server was told to play what it holds
  QTimer timer_;
  bool paused_ = false;
  std::deque<Segment> segments_;
  std::unique_ptr<Resampler> resampler_;
  std::vector<std::int16_t> pending_;  // appended, not yet pushed to the sink
  std::size_t pendingPos_ = 0;
  std::int64_t appended_ = 0;          // frames appended in all
  std::int64_t pushed_ = 0;            // frames pushed to the sink
};

}  // namespace Vexlora
