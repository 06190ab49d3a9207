// The reading state in the status bar, right of the two fixed panels:
// 朗读中 / 已暂停 / 已停止, and while a reading is under way how far it got
// (percent of the text being read) and the time left, estimated from how
// fast the voice has got through the text so far. While the engine loads a
// voice's model (a neural voice's first use) it reads 正在载入语音模型… with
// the voice's name instead.
//
// Its inputs are few and explicit (a reading queued, its words heard, its
// end, pause and the voice coming to rest), all from the voice and the
// window's one ReadingState, never from the buttons.
#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <map>

class TForm1;
class TSpVoice;

namespace Vexlora {

class ReadingState;

class ReadingStatus : public QLabel {
  Q_OBJECT
 public:
  // Watches the window's read commands, its voice and its reading state;
  // sits in its status bar.
  ReadingStatus(TForm1& form, TSpVoice& voice, ReadingState& state);

  // Request `stream` reads a text of `length` characters (UTF-16 units).
  void track(int stream, int length);
  void wordHeard(int stream, int position, int length);
  void streamStarted(int stream);
  void streamEnded(int stream);
  void setPaused(bool paused);
  // Everything queued was discarded or has ended (Stop, a failed request,
  // a voice reload).
  void stopped();
  // The engine loads the model of `voiceName` for request `stream`, and is
  // done with it (loaded, or the request ended first).
  void voiceLoading(int stream, const QString& voiceName);
  void voiceLoaded(int stream);

  bool isActive() const { return !requests_.empty(); }

  // "1:05" or "1:02:03".
  static QString formatDuration(qint64 seconds);

 signals:
  // A reading is queued or under way (true) or nothing is left (false).
  void activeChanged(bool active);

 private:
  struct Request {
    int length = 0;
    int heard = 0;  // end of the last word heard
  };
  void refresh();
  qint64 readingMs() const;

  std::map<int, Request> requests_;
  int current_ = 0;  // the stream playing, 0 before its start
  bool paused_ = false;
  int loadingStream_ = 0;
  QString loadingVoice_;
  bool wasActive_ = false;
  QElapsedTimer clock_;  // runs while the current stream plays unpaused
  qint64 playedMs_ = 0;  // played before the last pause
};

}  // namespace Vexlora
