// Where a channel's audio goes: the sound device or a WAV file. A channel
// hands over each request's audio in order (beginStream, write and word any
// number of times, endStream); the output reports when the request starts,
// reaches each word and ends for the listener (played or written).
#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "SpeechLimits.h"
#include "SpeechRequest.h"
#include "SpeechState.h"

namespace Vexlora {

class SpeechOutput : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Makes the output ready for request. Throws when it cannot be (no sound
  // device, file stream not open).
  virtual void prepare(const SpeechRequest& request) = 0;
  virtual void beginStream(const SpeechRequest& request, int sampleRate) = 0;
  // Little-endian 16-bit mono samples as the engine sent them, to be scaled
  // to volume (0..100). Throws on a write error.
  virtual void write(std::string_view samples, int volume) = 0;
  // sampleOffset counts samples of the request's own rate from its start.
  virtual void word(std::uint64_t sampleOffset, int position, int length) = 0;
  virtual void endStream() = 0;
  // Drops everything not yet heard or written, at once.
  virtual void clear() = 0;
  // True while any handed-over audio or event is still to be delivered.
  virtual bool isBusy() const = 0;
  // How many more bytes of audio at sampleRate the engine may send now.
  virtual std::int64_t room(int sampleRate) const = 0;
  // Holds what is handed over without losing it, or lets it go on. Only a
  // sound device has anything to hold.
  virtual void setPaused(bool /*paused*/) {}
  // The limits the output keeps to (the sound device's open timeout).
  virtual void setLimits(const SpeechLimits& /*limits*/) {}
  // Scales what is heard from now on (0..100), on top of each request's
  // volume: a fade that reaches the audio already queued. Only a device
  // that plays has something to fade.
  virtual void setGain(int /*percent*/) {}
  // What a failure of this output is, for the listener.
  virtual SpeechError failureReason() const = 0;

 signals:
  void streamStarted(int streamNumber);
  void streamEnded(int streamNumber);
  void wordReached(int streamNumber, int position, int length);
  // Played audio made room for more (sound device).
  void progressed();
  // The output broke (sound server gone); what it held is lost.
  void failed(const QString& message);
};

}  // namespace Vexlora
