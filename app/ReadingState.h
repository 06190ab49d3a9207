// Whether the window is reading aloud, as the voice says, whichever command
// or event changed it: 停止, a reading that ran to its end, a failure, or a
// voice reload after 安装语音包…. The status bar, Esc, the remembered place
// and the word mark follow this one object instead of the buttons that
// usually cause the change.
//
// The voice's stateChanged arrives from the event loop and may be stale by
// then (停止 followed at once by a new reading delivers Ready while the voice
// already speaks again), so each delivery looks at the voice's state as it is
// now and reports only real changes.
#pragma once

#include <QObject>
#include <QPointer>

class TSpVoice;

namespace Vexlora {

class ReadingState : public QObject {
  Q_OBJECT
 public:
  ReadingState(TSpVoice& voice, QObject* parent);

  // Something is queued, playing or held by 暂停 on the sound device.
  bool isReading() const { return reading_; }
  bool isPaused() const { return paused_; }

 signals:
  void pausedChanged(bool paused);
  // A reading was under way and nothing is queued or playing any more.
  void cameToRest();
  // Nothing was being read and now something is.
  void started();

 private:
  void follow();

  QPointer<TSpVoice> voice_;
  bool reading_ = false;
  bool paused_ = false;
};

}  // namespace Vexlora
