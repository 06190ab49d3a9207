// The speech service behind TSpVoice: voice settings, the sound-device
// channel and the file channel, each with its own engine process and queue.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "SpeechLib_TLB.h"

namespace Vexlora {

class SpeechChannel;

class SpeechService : public QObject {
  Q_OBJECT
 public:
  explicit SpeechService(QObject* parent = nullptr);
  ~SpeechService() override;

  void setEnginePath(const QString& path);
  QString enginePath() const;

  // Starts the sound-device channel's engine when it is not running and
  // learns the voices. Throws when the engine cannot start.
  void connectEngine();
  ISpeechObjectTokens voices();

  void setEventInterests(int interests);
  int eventInterests() const { return eventInterests_; }
  void setVoice(const ISpeechObjectToken& token);
  ISpeechObjectToken voice() const { return voice_; }
  void setRate(int rate);
  int rate() const { return rate_; }
  void setVolume(int volume);
  int volume() const { return volume_; }

  int speak(const QString& text, int flags);
  void pause();
  void resume();

  void setOutputStream(TSpFileStream* stream);
  TSpFileStream* outputStream() const;

  bool waitUntilDone(int msTimeout);
  bool isBusy() const;

 signals:
  void streamStarted(int streamNumber);
  void streamEnded(int streamNumber);
  void word(int streamNumber, int position, int length);
  void errorOccurred(const QString& message);

 private:
  SpeechChannel& deviceChannel();
  SpeechChannel& fileChannel();
  SpeechChannel* currentChannel() const;
  void wire(SpeechChannel& channel);

  QString enginePath_;
  int eventInterests_ = 0;
  ISpeechObjectToken voice_;
  int rate_ = 0;
  int volume_ = 100;
  int nextStream_ = 1;
  std::unique_ptr<SpeechChannel> device_;
  std::unique_ptr<SpeechChannel> file_;
  QPointer<TSpFileStream> stream_;
};

}  // namespace Vexlora
