/*
 * Plays 16-bit mono samples through one PulseAudio stream, on a connection and a mainloop thread
 * of its own. The constructor only starts connecting: the context's ready callback opens the
 * stream, and the stream's ready callback sets open_ and posts opened(). Callbacks run on the
 * mainloop thread with its lock held, and the public methods take the same lock, which guards the
 * state both sides share. Signals are queued to the object's own thread. The first failure is
 * final: after it the sink takes no more samples.
 */
#include "PulseAudioSink.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <QMetaObject>
#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Vexlora {

namespace {

// What the server holds ahead of the listener; as much as a pause or a stop
// lets still be heard.
constexpr pa_usec_t kBufferUsec = 150 * PA_USEC_PER_MSEC;

// Not for use inside a PulseAudio callback: the mainloop thread already holds the lock there, and
// the library forbids that thread to take it.
class MainloopLock {
 public:
  explicit MainloopLock(pa_threaded_mainloop* mainloop) : mainloop_(mainloop) { pa_threaded_mainloop_lock(mainloop_); }
  ~MainloopLock() { pa_threaded_mainloop_unlock(mainloop_); }
  MainloopLock(const MainloopLock&) = delete;
  MainloopLock& operator=(const MainloopLock&) = delete;

 private:
  pa_threaded_mainloop* mainloop_;
};

// For failures that stop the constructor. The prefix is included because this text is shown as it
// stands, while reasons sent through failed() get theirs from the receiver.
[[noreturn]] void refuse(const QString& why) {
  throw std::runtime_error(QStringLiteral("无法打开音频设备：%1").arg(why).toStdString());
}

QString problemText(int error) {
  switch (error) {
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_INVALIDSERVER:
    case PA_ERR_NOENTITY:
      return QStringLiteral("无法连接声音服务器（声音服务器没有运行？）");
    case PA_ERR_TIMEOUT: return QStringLiteral("声音服务器没有响应");
    case PA_ERR_ACCESS:
    case PA_ERR_AUTHKEY: return QStringLiteral("声音服务器拒绝了连接（没有权限）");
    case PA_ERR_CONNECTIONTERMINATED:
    case PA_ERR_KILLED: return QStringLiteral("声音服务器已断开");
    case PA_ERR_NOTSUPPORTED:
    case PA_ERR_INVALID: return QStringLiteral("声音服务器不接受这种声音格式");
    default: return QStringLiteral("声音服务器出错（%1）").arg(QString::fromUtf8(pa_strerror(error)));
  }
}

}  // namespace

PulseAudioSink::PulseAudioSink(int sampleRate, bool paused, int openTimeoutMs, QObject* parent)
    : QObject(parent), sampleRate_(sampleRate), paused_(paused) {
  try {
    mainloop_ = pa_threaded_mainloop_new();
    if (!mainloop_) refuse(QStringLiteral("内存不足"));
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(mainloop_);
    context_ = pa_context_new(api, "Vexlora");
    if (!context_) refuse(QStringLiteral("内存不足"));
    pa_context_set_state_callback(context_, &PulseAudioSink::onContextState, this);
    // The server thread is not running yet: no lock is needed until it is.
    timeval deadline;
    pa_timeval_add(pa_gettimeofday(&deadline), static_cast<pa_usec_t>(openTimeoutMs) * PA_USEC_PER_MSEC);
    // One deadline covers both the connection and the stream's opening; onStreamState frees the
    // timer once the stream is ready.
    openTimer_ = api->time_new(api, &deadline, &PulseAudioSink::onOpenTimeout, this);
    // A server that cannot be reached at all is told by the state callback,
    // like every other failure, once the thread runs.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
      reportFailure(problemText(pa_context_errno(context_)));
    // Started last, so that no callback runs before the context and the timer are in place. From
    // here on shared state needs the lock.
    if (pa_threaded_mainloop_start(mainloop_) < 0) refuse(QStringLiteral("无法启动与声音服务器通信的线程"));
  } catch (...) {
    // The destructor does not run for a constructor that throws, so what was already made is
    // released here.
    close();
    throw;
  }
}

PulseAudioSink::~PulseAudioSink() { close(); }

void PulseAudioSink::onContextState(pa_context* context, void* self) {
  auto* sink = static_cast<PulseAudioSink*>(self);
  const pa_context_state_t state = pa_context_get_state(context);
  // Good states include the steps on the way to ready, so only a failed or terminated connection
  // is reported.
  if (!PA_CONTEXT_IS_GOOD(state)) sink->reportFailure(problemText(pa_context_errno(context)));
  else if (state == PA_CONTEXT_READY && !sink->stream_) sink->openStream();
}

void PulseAudioSink::openStream() {
  const pa_sample_spec format{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(sampleRate_), 1};
  stream_ = pa_stream_new(context_, "Vexlora", &format, nullptr);
  if (!stream_) return reportFailure(problemText(pa_context_errno(context_)));
  pa_stream_set_state_callback(stream_, &PulseAudioSink::onStreamState, this);
  pa_buffer_attr buffer;
  buffer.maxlength = static_cast<std::uint32_t>(-1);
  // 150 ms at 22050 Hz is 3307 whole frames, or 6614 bytes. The fields set to -1 leave the choice
  // to the server; for prebuf that means playback waits for about this much data, which is why
  // playQueued() exists.
  buffer.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kBufferUsec, &format));
  buffer.prebuf = static_cast<std::uint32_t>(-1);
  buffer.minreq = static_cast<std::uint32_t>(-1);
  buffer.fragsize = static_cast<std::uint32_t>(-1);
  // The two timing flags keep the latency estimate current between server updates, for
  // playedFrames() to poll. ADJUST_LATENCY makes tlength cover the device's buffer too, not just
  // the stream's.
  auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
                                              PA_STREAM_ADJUST_LATENCY | (paused_ ? PA_STREAM_START_CORKED : 0));
  if (pa_stream_connect_playback(stream_, nullptr, &buffer, flags, nullptr, nullptr) < 0)
    reportFailure(problemText(pa_context_errno(context_)));
}

void PulseAudioSink::onStreamState(pa_stream* stream, void* self) {
  auto* sink = static_cast<PulseAudioSink*>(self);
  const pa_stream_state_t state = pa_stream_get_state(stream);
  if (!PA_STREAM_IS_GOOD(state)) {
    sink->reportFailure(sink->open_ ? QStringLiteral("声音服务器已断开") : problemText(pa_context_errno(sink->context_)));
  } else if (state == PA_STREAM_READY && !sink->open_ && !sink->failed_) {
    sink->open_ = true;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(sink->mainloop_);
    // Cleared as it is freed, so that close() does not free it again.
    if (sink->openTimer_) api->time_free(std::exchange(sink->openTimer_, nullptr));
    // The stream may have been paused while it opened.
    if (pa_operation* operation = pa_stream_cork(stream, sink->paused_ ? 1 : 0, nullptr, nullptr)) pa_operation_unref(operation);
    QMetaObject::invokeMethod(sink, [sink] { emit sink->opened(); }, Qt::QueuedConnection);
  }
}

// One-shot: it fires once, and is freed here rather than again by close().
void PulseAudioSink::onOpenTimeout(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* self) {
  auto* sink = static_cast<PulseAudioSink*>(self);
  api->time_free(event);
  sink->openTimer_ = nullptr;
  if (!sink->open_) sink->reportFailure(problemText(PA_ERR_TIMEOUT));
}

// On the server thread, the lock held (or before the thread runs).
void PulseAudioSink::reportFailure(const QString& reason) {
  // One fault can arrive twice, as a failed call and through a state callback; only the first is
  // told.
  if (failed_) return;
  failed_ = true;
  // Taken now, under the lock, because the queued call runs later on another thread without it.
  const bool whileOpening = !open_;
  // Queued because the receiver may dispose of the sink, and close() must not run on the mainloop
  // thread it stops.
  QMetaObject::invokeMethod(this, [this, reason, whileOpening] { emit failed(reason, whileOpening); }, Qt::QueuedConnection);
}

std::size_t PulseAudioSink::bytesFree() const {
  MainloopLock lock(mainloop_);
  // No room while opening makes the caller keep its samples queued until opened().
  if (failed_ || !open_) return 0;
  const std::size_t room = pa_stream_writable_size(stream_);
  return room == static_cast<std::size_t>(-1) ? 0 : room;
}

// Takes a count of samples but returns bytes, all or nothing: 220 samples give 440, a refused
// write 0.
std::size_t PulseAudioSink::write(const std::int16_t* samples, std::size_t count) {
  MainloopLock lock(mainloop_);
  if (failed_ || !open_ || count == 0) return 0;
  // With no free callback the library copies the samples, so the caller may reuse its buffer at
  // once.
  if (pa_stream_write(stream_, samples, count * sizeof(std::int16_t), nullptr, 0, PA_SEEK_RELATIVE) < 0) return 0;
  writtenFrames_ += static_cast<std::int64_t>(count);
  return count * sizeof(std::int16_t);
}

std::int64_t PulseAudioSink::playedFrames() const {
  MainloopLock lock(mainloop_);
  pa_usec_t latency = 0;
  int negative = 0;
  // No timing from the server yet: nothing has been heard.
  if (failed_ || !open_ || pa_stream_get_latency(stream_, &latency, &negative) < 0) return 0;
  // Ran dry: everything was heard. A stream that stopped for want of data
  // still counts the device's own latency as queued, so look at the indices.
  const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
  if (negative || (timing && !timing->playing && !timing->read_index_corrupt && !timing->write_index_corrupt &&
                   timing->read_index >= timing->write_index))
    return writtenFrames_;
  // Frames written but not yet heard: a latency of 100000 µs at 22050 Hz is 2205 frames, so of
  // 5000 written 2795 count as played.
  const auto queued = static_cast<std::int64_t>(latency * static_cast<pa_usec_t>(sampleRate_) / PA_USEC_PER_SEC);
  // The latency includes the device's own delay and can exceed what was written so far.
  return std::max<std::int64_t>(0, writtenFrames_ - queued);
}

void PulseAudioSink::playQueued() {
  MainloopLock lock(mainloop_);
  if (failed_ || !open_) return;
  // Starts playback below the prebuf level; otherwise a text of 1000 frames would wait for more
  // data. Dropping the reference does not cancel the operation.
  if (pa_operation* operation = pa_stream_trigger(stream_, nullptr, nullptr)) pa_operation_unref(operation);
}

void PulseAudioSink::setPaused(bool paused) {
  MainloopLock lock(mainloop_);
  paused_ = paused;  // a stream still opening takes it when it is ready
  if (failed_ || !open_) return;
  // Corking holds the queued samples at the server, so playback resumes where it stopped.
  if (pa_operation* operation = pa_stream_cork(stream_, paused ? 1 : 0, nullptr, nullptr)) pa_operation_unref(operation);
}

void PulseAudioSink::close() {
  if (!mainloop_) return;
  {
    MainloopLock lock(mainloop_);
    if (openTimer_) {
      pa_mainloop_api* api = pa_threaded_mainloop_get_api(mainloop_);
      api->time_free(std::exchange(openTimer_, nullptr));
    }
    if (stream_) {
      // Callbacks come off before disconnecting, which changes the state and would otherwise call
      // into an object being torn down.
      pa_stream_set_state_callback(stream_, nullptr, nullptr);
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
      stream_ = nullptr;
    }
    if (context_) {
      pa_context_set_state_callback(context_, nullptr, nullptr);
      pa_context_disconnect(context_);
      pa_context_unref(context_);
      context_ = nullptr;
    }
  }
  // Called with the lock released: it waits for the mainloop thread, which needs the lock to
  // finish.
  pa_threaded_mainloop_stop(mainloop_);
  pa_threaded_mainloop_free(mainloop_);
  mainloop_ = nullptr;
}

}  // namespace Vexlora
