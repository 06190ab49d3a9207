// One playback stream on the PulseAudio server, 16-bit mono, through a
// connection of its own. Each sink connects afresh, so a sound server that
// went away and came back is simply found again by the next sink; and closing
// is ours to do in order (stream, connection, then the server thread), so
// nothing of the server's is left running when the program exits.
//
// The sink is used from the thread that made it. The server thread only
// records a failure and reports it with failed(), queued to that thread.
#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <cstdint>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

namespace Vexlora {

class PulseAudioSink : public QObject {
  Q_OBJECT
 public:
  // Connects and opens the stream, corked when paused. Throws
  // std::runtime_error("无法打开音频设备：…") when the server cannot be reached
  // or refuses the stream.
  PulseAudioSink(int sampleRate, bool paused, QObject* parent = nullptr);
  // Closes the stream and the connection; never runs the event loop.
  ~PulseAudioSink() override;

  PulseAudioSink(const PulseAudioSink&) = delete;
  PulseAudioSink& operator=(const PulseAudioSink&) = delete;

  // Bytes the server takes now without growing its buffer.
  std::size_t bytesFree() const;
  // Queues samples; returns the bytes taken (all of them unless failed).
  std::size_t write(const std::int16_t* samples, std::size_t count);
  // Frames heard so far: written minus those still queued in the server.
  std::int64_t playedFrames() const;
  // Starts playing what is queued even when it is less than the server waits
  // for before it begins (the end of a text).
  void playQueued();
  void setPaused(bool paused);

 signals:
  void failed(const QString& reason);

 private:
  static void onContextState(pa_context* context, void* self);
  static void onStreamState(pa_stream* stream, void* self);
  // Waits, the lock held, until the connection (or the stream) is ready.
  void waitUntilReady(bool stream);
  void reportFailure(const QString& reason);
  void close();

  const int sampleRate_;
  pa_threaded_mainloop* mainloop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  std::int64_t writtenFrames_ = 0;
  bool open_ = false;    // guarded by the server thread's lock
  bool failed_ = false;  // likewise
};

}  // namespace Vexlora
