// The speech service behind TSpVoice: voice settings, the sound-device
// channel and the file channel, each with its own engine process and queue.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "EngineProtocol.h"
#include "SpeechLimits.h"
#include "SpeechState.h"

namespace Vexlora {

class SpeechChannel;
class SoundFileStream;

// One voice of the catalogue, at its index in it.
struct InstalledVoice {
  QString id;
  QString description;
};

class SpeechService : public QObject {
  Q_OBJECT
 public:
  explicit SpeechService(QObject* parent = nullptr);
  ~SpeechService() override;

  void setEnginePath(const QString& path);
  QString enginePath() const;
  // Engine processes that render an export's pieces at once, 1 to 16 (the
  // file is the same for any count); by default one per core, at most 4.
  // Applies to file engines started from now on. Throws outside the range.
  void setExportJobs(int jobs);
  int exportJobs() const { return exportJobs_; }
  // For both channels, now and later.
  void setLimits(const SpeechLimits& limits);
  const SpeechLimits& limits() const { return limits_; }

  // The installed voices, in the engines' order: one catalogue, learnt from
  // whichever engine names them first, since every engine lists the same
  // voices. Never waits: before any engine has named them the list is empty
  // and the engine of the current output is started; voicesChanged follows
  // once it has named them (errorOccurred when it cannot start).
  // forExport: the export's engine is the one started even while no file
  // is set, for callers that will only export: one engine, not two.
  std::vector<InstalledVoice> voices(bool forExport = false);
  bool voicesListed() const { return listed_; }
  // Drops both engines with whatever they hold and forgets their voices: the
  // next engine lists the voices installed now.
  void reloadVoices();

  void setEventInterests(int interests);
  int eventInterests() const { return eventInterests_; }
  // An index in voices(); throws when negative.
  void setVoice(int index);
  int voice() const { return voice_; }
  void setRate(int rate);
  int rate() const { return rate_; }
  void setVolume(int volume);
  int volume() const { return volume_; }
  // Scales reading aloud from the next audio on (0..100), the requests under
  // way included; exports are not touched. Throws outside the range.
  void setFadeLevel(int percent);

  // Queues text behind earlier requests on the current output, first
  // discarding what it holds when purgeFirst. Returns the stream number (0
  // when nothing was queued).
  int speak(const QString& text, bool purgeFirst);
  void pause();
  void resume();

  // nullptr: the sound device.
  void setOutputStream(SoundFileStream* stream);

  bool isBusy() const;
  SpeechState state() const { return state_; }
  // The first failure since the last speak() or purge on either output
  // (SpeechError::None and an empty message when there was none): what a
  // program without a window reports once the voice has nothing left.
  SpeechError errorReason() const { return errorReason_; }
  QString errorString() const { return errorString_; }

 signals:
  void streamStarted(int streamNumber);
  void streamEnded(int streamNumber);
  void word(int streamNumber, int position, int length);
  // Emitted from inside the handlers of engines and devices: connect with
  // Qt::QueuedConnection before opening anything modal.
  void stateChanged(Vexlora::SpeechState state);
  void errorOccurred(Vexlora::SpeechError reason, const QString& message);
  // The engine loads the model of a request's voice, on either output;
  // voiceLoaded once it is loaded or the request ended first.
  void voiceLoading(int streamNumber, const QString& voiceName);
  void voiceLoaded(int streamNumber);
  // The catalogue was learnt, after the start or a reloadVoices.
  void voicesChanged();
  // Speech to file streams (an export). Started when its first request
  // begins rendering; progress for every word rendered (UTF-16 length of the
  // request's text rendered so far, and the whole length); failed with the
  // first failure; finished once nothing is left to render and the file
  // streams spoken to are complete under their names, ok when every request
  // was rendered and every file completed (not after a failure or a purge). `streamNumber` is
  // the last request spoken to a file when the signal was sent, so a
  // listener can tell a late signal of an earlier export from its own.
  void exportStarted(int streamNumber);
  void exportProgress(int streamNumber, int renderedLength, int textLength);
  void exportFailed(int streamNumber, Vexlora::SpeechError reason, const QString& message);
  void exportFinished(int streamNumber, bool ok);

 private:
  void updateState();
  void onFailure(SpeechError reason, const QString& message, bool report);
  void onExportIdle();
  void completeExportFiles();
  void onFileCompleted(bool ok, const QString& message, quint64 ticket);
  void onExportFailure(SpeechError reason, const QString& message);
  void finishExport(bool ok);
  void clearError();
  SpeechChannel& deviceChannel();
  SpeechChannel& fileChannel();
  SpeechChannel* currentChannel() const;
  void wire(SpeechChannel& channel);

  QString enginePath_;
  int exportJobs_;
  SpeechLimits limits_;
  int eventInterests_ = 0;
  int voice_ = 0;
  int rate_ = 0;
  int volume_ = 100;
  int fadeLevel_ = 100;
  int nextStream_ = 1;
  bool paused_ = false;
  bool failed_ = false;  // the last request failed; cleared by the next one
  SpeechState state_ = SpeechState::Ready;
  // The export under way: the last request spoken to a file, the length of
  // each request's text (for progress), and whether it is still whole.
  bool exporting_ = false;
  bool exportSpoiled_ = false;
  int exportStream_ = 0;
  std::map<int, int> exportLengths_;
  // The file streams spoken to in the export, completed as it ends, and the
  // completions still under way.
  std::vector<QPointer<SoundFileStream>> exportFiles_;
  std::set<quint64> completions_;  // tickets of the completions under way
  SpeechError errorReason_ = SpeechError::None;
  QString errorString_;
  std::vector<EngineProtocol::VoiceInfo> catalogue_;
  bool listed_ = false;  // catalogue_ holds what an engine named
  std::unique_ptr<SpeechChannel> device_;
  std::unique_ptr<SpeechChannel> file_;
  QPointer<SoundFileStream> stream_;
};

}  // namespace Vexlora
