// The sound device's side of reading aloud, run on a thread of its own
// (DeviceOutput's): the sample conversion and volume, the resampling to the
// device's rate, the queue of audio not yet taken by the sound server, the
// push into one PulseAudio stream as it has room, and the events that fire when the stream's played position
// passes them, so that they follow what is heard. Everything it is asked
// comes as queued calls; everything it tells comes back as signals, queued to
// the owner. Each call and signal carries the owner's generation (bumped by
// every clear), so that what was under way before a clear is told apart
// from what follows it.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

namespace Vexlora {

class PulseAudioSink;
class Resampler;

class DevicePlayer : public QObject {
  Q_OBJECT
 public:
  static constexpr int kRate = 22050;

  explicit DevicePlayer(QObject* parent = nullptr);
  ~DevicePlayer() override;

  // Starts opening the sink when there is none, for a request of
  // `generation` that is on its way. Returns at once; a sound server that
  // cannot be reached, or does not answer within the open timeout, is
  // reported with failed().
  void prepare(int generation);
  void setOpenTimeout(int ms) { openTimeoutMs_ = ms; }
  void beginStream(int generation, int stream, int sampleRate);
  // Little-endian 16-bit mono samples at the rate of the stream begun last,
  // scaled here to volume (0..100); `frames` is what they count for at the
  // device's rate, as the owner reckoned it.
  void write(std::string_view samples, int volume, std::int64_t frames);
  void word(std::uint64_t sampleOffset, int position, int length);
  void endStream();
  // Drops everything not yet heard, at once; what follows belongs to
  // `generation`.
  void clear(int generation);
  void setPaused(bool paused);
  // Scales the samples as they go to the sink (0..100), so that a change
  // is heard within the sink's own buffer, not after all that is queued.
  void setGain(int percent) { gain_ = percent; }

 signals:
  void streamStarted(int generation, int stream);
  void wordReached(int generation, int stream, int position, int length);
  void streamEnded(int generation, int stream);
  // After every look at the sink: the frames received in all (as counted by
  // the owner) and those not yet heard of what was received.
  void progressed(std::int64_t received, std::int64_t unplayed);
  // The sink broke while something was playing, or could not be opened for
  // a stream; everything held is dropped.
  void failed(int generation, const QString& message);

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

  // Starts opening the sink when there is none; false, with failed()
  // emitted, when it could not even be started.
  bool open();
  void closeSink();
  void dropAll();
  void append(const std::vector<std::int16_t>& samples);
  void tick();
  void pushToSink();
  std::int64_t playedFrames() const;
  void onSinkFailed(const QString& reason, bool whileOpening);
  // A server that stops answering while it plays (stopped with SIGSTOP)
  // breaks no connection: the heard position just stands still.
  void checkStall(std::int64_t played);

  int generation_ = 0;
  bool failureTold_ = false;  // failed was emitted; nothing plays until the owner clears
  std::unique_ptr<PulseAudioSink> sink_;
  int openTimeoutMs_ = 3000;  // also how long the position may stand still
  bool sinkOpen_ = false;
  std::int64_t lastPlayed_ = -1;
  QElapsedTimer standingStill_;
  bool triggered_ = false;  // the server was told to play what it holds
  QTimer timer_;
  bool paused_ = false;
  int gain_ = 100;
  std::vector<std::int16_t> scaled_;  // the samples of one push, scaled by gain_
  std::deque<Segment> segments_;
  std::unique_ptr<Resampler> resampler_;
  std::vector<std::int16_t> pending_;  // appended, not yet pushed to the sink
  std::size_t pendingPos_ = 0;
  std::int64_t appended_ = 0;          // frames appended in all
  std::int64_t pushed_ = 0;            // frames pushed to the sink
  std::int64_t received_ = 0;          // frames received, as the owner counts them
};

}  // namespace Vexlora
