// 定时停止, the sleep timer: after 15 to 90 minutes, or when the chapter
// being read ends, the reading stops at the end of a sentence, as 停止 does,
// so the caret is left where it stopped and 从光标处朗读 goes on from there.
// Over the last seconds before the time is up the reading fades out. The
// status bar shows the time left (or that it stops with the chapter).
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QStatusBar;
class QTextCursor;
class QTextDocument;
class TForm1;
class TSpVoice;
class WordHighlighter;

namespace Vexlora {

class ChapterPanel;
class ReadingState;

class SleepTimer : public QObject {
  Q_OBJECT
 public:
  struct Parts {
    TSpVoice* voice;
    const WordHighlighter* highlighter;
    const ReadingState* state;
    const ChapterPanel* chapters;
    const QTextDocument* document;
    QStatusBar* statusBar;
  };
  // Fills `menu` (朗读 › 定时停止) with the choices.
  SleepTimer(TForm1& form, const Parts& parts, QMenu& menu);

  // Tests shorten time: the length of one of the menu's minutes, and of the
  // fade before the end.
  void setMinuteLength(std::chrono::milliseconds minute) { minute_ = minute; }
  void setFadeLength(std::chrono::milliseconds fade) { fade_ = fade; }

  // Stops after `minutes`; 0 turns the timer off.
  void stopAfter(int minutes);
  // Stops once the reading reaches the next chapter.
  void stopAtChapterEnd();
  // What the status bar shows; empty while the timer is off.
  QString statusText() const;

 signals:
  // The timer stopped a reading.
  void readingStopped();

 private:
  enum class Mode { Off, Time, ChapterEnd };
  void tick();
  void wordHeard(int stream, const QTextCursor& word);
  void stopReading();
  void turnOff();
  void refresh();
  qint64 remainingMs() const;

  TForm1& form_;
  Parts parts_;
  QActionGroup* choices_ = nullptr;
  QAction* off_ = nullptr;
  QLabel* label_ = nullptr;
  Mode mode_ = Mode::Off;
  std::chrono::milliseconds minute_{60000};
  std::chrono::milliseconds fade_{30000};
  qint64 durationMs_ = 0;
  QElapsedTimer clock_;
  QTimer ticker_;
  bool due_ = false;  // the time is up: stop at the next sentence
  qint64 chapterEnd_ = -1;
  int fadeLevel_ = 100;
  QPointer<TSpVoice> voice_;  // released when the window closes
};

}  // namespace Vexlora
