// One playback stream on the PulseAudio server, 16-bit mono, through a
// connection of its own. Each sink connects afresh, so a sound server that
// went away and came back is simply found again by the next sink; and closing
// is ours to do in order (stream, connection, then the server thread), so
// nothing of the server's is left running when the program exits.
//
// Opening never waits: the connection and the stream are set up by the
// server thread, which reports opened() or failed(), queued to the thread
// that made the sink (the sink is used from that thread only). Until it is
// open the sink takes nothing, so what is written meanwhile stays with the
// caller. A server that stops answering while it opens (one stopped with
// SIGSTOP accepts the connection and then says nothing) fails when the
// open timeout runs out.
#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <cstdint>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_mainloop_api;
struct pa_time_event;
struct timeval;

namespace Vexlora {

class PulseAudioSink : public QObject {
  Q_OBJECT
 public:
  // Starts connecting and opening the stream, corked when paused. Throws
  // std::runtime_error only when nothing could even be started (no memory,
  // no thread); every other failure comes as failed().
  PulseAudioSink(int sampleRate, bool paused, int openTimeoutMs, QObject* parent = nullptr);
  // Closes the stream and the connection; never runs the event loop.
  ~PulseAudioSink() override;

  PulseAudioSink(const PulseAudioSink&) = delete;
  PulseAudioSink& operator=(const PulseAudioSink&) = delete;

  // Bytes the server takes now without growing its buffer; none until open.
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
  void opened();
  // whileOpening: the stream never opened (the server cannot be reached,
  // refused it or did not answer in time); otherwise it broke later.
  void failed(const QString& reason, bool whileOpening);

 private:
  static void onContextState(pa_context* context, void* self);
  static void onStreamState(pa_stream* stream, void* self);
  static void onOpenTimeout(pa_mainloop_api* api, pa_time_event* event, const struct timeval* when, void* self);
  // On the server thread, once connected.
  void openStream();
  void reportFailure(const QString& reason);
  void close();

  const int sampleRate_;
  pa_threaded_mainloop* mainloop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_time_event* openTimer_ = nullptr;
  std::int64_t writtenFrames_ = 0;
  // Guarded by the server thread's lock.
  bool paused_ = false;
  bool open_ = false;
  bool failed_ = false;
};

}  // namespace Vexlora
