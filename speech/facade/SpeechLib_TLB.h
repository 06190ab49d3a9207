// The voice and the file stream the window talks to. Everything behind them
// (engine process, queue, audio outputs) stays inside speech/.
//
// Errors are thrown as Vexlora::SpeechFailure (a std::runtime_error) with
// the reason as data and what() a UTF-8 message for the user (mostly
// Chinese); failures in the background come as errorOccurred with the
// reason and the message. Calls are made on the thread that owns the objects (the
// window's thread). None of them waits for the sound device, an engine or a
// file: the voices arrive by voicesChanged, a sound device that cannot be
// opened is reported by errorOccurred, the end of speech by stateChanged and
// the export signals. Programs without a window (vexlora-say) and tests wait
// for those signals in their own event loop, then read errorReason() and
// errorString().
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "SoundFileType.h"
#include "SpeechFailure.h"
#include "SpeechLimits.h"
#include "SpeechState.h"
#include "WordTiming.h"

class TSpVoice;
class TSpFileStream;

namespace Vexlora {
class SpeechService;    // private implementation of TSpVoice
class SoundFileStream;  // private implementation of TSpFileStream
}

// Speak flags.
inline constexpr int SVSFlagsAsync = 1;
inline constexpr int SVSFPurgeBeforeSpeak = 2;
// Event interests: all events.
inline constexpr int SVEAllEvents = 33790;
// File stream open mode: create for writing.
inline constexpr int SSFMCreateForWrite = 3;

// One installed voice.
class ISpeechObjectToken {
 public:
  ISpeechObjectToken() = default;
  ISpeechObjectToken(int index, QString id, QString description)
      : index_(index), id_(std::move(id)), description_(std::move(description)) {}
  QString GetDescription(int locale = 0) const;
  QString Id() const { return id_; }
  int index() const { return index_; }

 private:
  int index_ = -1;
  QString id_;
  QString description_;
};

// The installed voices, in the same order on every call.
class ISpeechObjectTokens {
 public:
  ISpeechObjectTokens() = default;
  explicit ISpeechObjectTokens(std::vector<ISpeechObjectToken> tokens) : tokens_(std::move(tokens)) {}
  int Count() const { return static_cast<int>(tokens_.size()); }
  // Throws when index is outside 0..Count()-1.
  ISpeechObjectToken Item(int index) const;

 private:
  std::vector<ISpeechObjectToken> tokens_;
};

// The format of a file stream: one of the SpeechAudioFormatType codes
// 16 17 18 19 22 23 30 31 34 35.
class ISpeechAudioFormat {
 public:
  int Type() const { return type_; }
  // Throws for a code outside the ten above.
  void setType(int code);
  int sampleRate() const;
  int bitsPerSample() const;
  int channels() const;

 private:
  int type_ = 22;
};

// A sound file being written: WAV, or MP3, Ogg Vorbis, Opus or FLAC as the
// file name's extension says (SoundFileType). Open() creates a temporary file beside the target;
// Close() completes it and renames it over the target in one step, so a
// failed or discarded export never damages an existing file. The writing
// itself runs on a thread of the stream's own; an export completes the file
// there as it ends (see TSpVoice::exportFinished), so Close() after it has
// nothing left to do.
class TSpFileStream : public QObject {
  Q_OBJECT
 public:
  explicit TSpFileStream(QObject* parent = nullptr);
  ~TSpFileStream() override;

  ISpeechAudioFormat& Format() { return format_; }
  // What the next compressed file opened is tagged with.
  Vexlora::SoundFileTags& Tags() { return tags_; }
  // mode must be SSFMCreateForWrite. Throws when the folder is not writable
  // or the extension is not one of a sound file (a name without one is WAV).
  void Open(const QString& fileName, int mode = SSFMCreateForWrite, bool doEvents = false);
  // Streams the WAV file to an open descriptor instead (standard output);
  // `name` is what messages call it.
  void OpenDescriptor(int descriptor, const QString& name);
  // Completes the file under its name, waiting for it. Throws on a write
  // error (the target is then left as it was).
  void Close();
  // Drops the file being written, without waiting; the target is left as it
  // was.
  void Discard();
  bool isOpen() const;
  QString fileName() const { return fileName_; }

  // Where the words written into the file are heard, for subtitles timed
  // by the audio itself. Each Open starts it afresh; the words are kept only
  // when asked for before Open (a long book has millions). Samples count
  // from the start of the file at the rate of its first request.
  void setKeepWordTimes(bool keep);
  const Vexlora::WordTimeline& wordTimeline() const;

 private:
  // The voice hands the file to the speech service.
  friend class TSpVoice;

  ISpeechAudioFormat format_;
  Vexlora::SoundFileTags tags_;
  QString fileName_;
  std::unique_ptr<Vexlora::SoundFileStream> file_;
};

// The voice. Speech to the sound device plays in the background; speech to a
// file stream is rendered in the background, reported by the export signals.
class TSpVoice : public QObject {
  Q_OBJECT
 public:
  using State = Vexlora::SpeechState;
  using ErrorReason = Vexlora::SpeechError;

  explicit TSpVoice(QObject* parent = nullptr);
  ~TSpVoice() override;

  // Where vexlora-engine is; by default beside the executable, or in
  // ../libexec/vexlora/. Tests point it elsewhere.
  void setEnginePath(const QString& path);
  QString enginePath() const;
  // Engine processes that render a file at once (1 to 16; the file is the
  // same for any count). By default one per core, at most 4.
  void setExportJobs(int jobs);
  int ExportJobs() const;

  // How long the engine's start, its voice list, a silent engine and the
  // sound server opening a stream may take before they count as failed.
  // Applies from now on.
  void setLimits(const Vexlora::SpeechLimits& limits);
  Vexlora::SpeechLimits limits() const;

  // Every event is delivered whatever the interests; the value is kept.
  void setEventInterests(int interests);
  int EventInterests() const;

  // The voices the engine named. Returns at once: until it has named them
  // (just after the start, or after reloadVoices) the list is empty, the
  // engine process is started, and voicesChanged follows when they are
  // known, or errorOccurred (EngineStart) when the engine cannot start.
  ISpeechObjectTokens GetVoices(const QString& requiredAttributes = {}, const QString& optionalAttributes = {});
  // The same, for a caller that will only export to files: the engine it
  // starts is the one the exports use, so no second engine runs.
  ISpeechObjectTokens GetVoicesForExport();
  // True once the engine has named the voices GetVoices returns.
  bool voicesKnown() const;
  // Voices were installed or removed: ends what is queued or playing, and
  // the next GetVoices starts a new engine, which lists what is there now.
  void reloadVoices();
  void setVoice(const ISpeechObjectToken& token);
  ISpeechObjectToken Voice() const;

  void setRate(int rate);      // -10..10, throws outside
  int Rate() const;
  void setVolume(int volume);  // 0..100, throws outside
  int Volume() const;
  // Scales reading aloud (0..100, throws outside) from the next audio on,
  // the reading under way included, on top of Volume: a sleep timer fades
  // out with it. Exports are not touched.
  void setFadeLevel(int percent);

  // flags SVSFlagsAsync: queue text behind earlier requests, return at once.
  // flags SVSFPurgeBeforeSpeak: first discard what plays and what is queued
  // on the current output. Returns the request's stream number (0 when
  // nothing was queued). Throws when the text is longer than one request can
  // carry or too many requests wait already. Neither an engine still
  // starting nor a sound device still opening holds the call up: a device
  // that cannot be opened fails the request through errorOccurred
  // (AudioDevice) within the device open limit.
  int Speak(const QString& text, int flags);
  void Pause();
  void Resume();

  void setAllowAudioOutputFormatChangesOnNextSet(bool allow);
  // nullptr sends later speech to the sound device again.
  void setAudioOutputStream(TSpFileStream* stream);
  TSpFileStream* AudioOutputStream() const;

  // True while anything is queued, rendering or playing on the current
  // output (for a file stream: until its file is complete, as the export
  // completes it).
  bool isBusy() const;
  // The first failure since the last Speak or purge, on either output
  // (reading aloud or a file's export or completion): None and an empty
  // string when there was none. errorString() is the message for the user.
  ErrorReason errorReason() const;
  QString errorString() const;
  // Paused from Pause until Resume, whatever is queued; otherwise
  // Synthesizing during an export, Speaking while reading aloud, Error after
  // a request failed (until the next one), Ready.
  State state() const;

 signals:
  // A request started or finished playing (sound device) or rendering (file).
  void StartStream(int streamNumber);
  void EndStream(int streamNumber);
  // The word being heard (sound device) or just rendered (file): UTF-16
  // position and length in the text given to Speak.
  void Word(int streamNumber, int position, int length);
  // The state changed; delivered from the event loop.
  void stateChanged(Vexlora::SpeechState state);
  // Reading aloud failed in the background (engine died, sound server
  // gone...). The request is dropped; later requests still run. Delivered
  // from the event loop, never from inside the service's own handlers, so a
  // listener may open a modal box.
  void errorOccurred(Vexlora::SpeechError reason, const QString& message);
  // The engine loads the model of a request's voice (a neural voice's first
  // use takes seconds): voiceName is the voice's description. voiceLoaded
  // follows once the model is loaded, or the request failed or was purged
  // first. Delivered from the event loop.
  void voiceLoading(int streamNumber, const QString& voiceName);
  void voiceLoaded(int streamNumber);
  // GetVoices has the engine's list now (after the start or a
  // reloadVoices). Delivered from the event loop.
  void voicesChanged();

  // Speech to file streams, delivered from the event loop. Every Speak to a
  // file stream is followed by exportFinished once nothing is left to render
  // for files: ok when all of it was rendered and the file streams spoken to
  // are complete under their names (closed, as by Close), false after
  // exportFailed (the first failure, given once; the file is then left open
  // to be discarded, or already removed when completing it failed) or a
  // purge (which also gives up a completion still under way). The stream number is that of the
  // last request spoken to a file when the signal was sent: a listener
  // ignores numbers below its own request's (a late signal of an earlier
  // export). Progress is the UTF-16 length of the text rendered so far.
  void exportStarted(int streamNumber);
  void exportProgress(int streamNumber, int renderedLength, int textLength);
  void exportFailed(int streamNumber, Vexlora::SpeechError reason, const QString& message);
  void exportFinished(int streamNumber, bool ok);

 private:
  std::unique_ptr<Vexlora::SpeechService> service_;
  ISpeechObjectToken voice_;
  QPointer<TSpFileStream> output_;
};
