// Remembers the user's choices and place across runs, and resumes there.
//
// At start-up it puts the remembered voice, rate, volume, output quality,
// subtitle choice, font size and window geometry back and reopens the last file with the caret at the last
// word heard (or opens the file named on the command line). It follows the
// word being heard, moves the caret there when a reading is stopped before its
// end (by 停止 or any other way), keeps the 最近打开 submenu of the 文件 menu
// and the file name in the caption, and writes the settings when a reading
// pauses or comes to rest, at every file opened or saved, a subtitle choice,
// and at closing.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextCursor>

#include "RecentFiles.h"
#include "UserSettings.h"

class QComboBox;
class QMenu;
class QPlainTextEdit;
class QSlider;
class TForm1;
class TSpVoice;

namespace Vexlora {

class ReadingState;

class ReadingSession : public QObject {
  Q_OBJECT
 public:
  // The controls whose values are remembered, the text area whose place is,
  // and the submenu that lists the recent files.
  struct Controls {
    QComboBox* voices;
    QSlider* rate;
    QSlider* volume;
    QComboBox* quality;
    QPlainTextEdit* memo;
    QMenu* recentMenu;  // 文件 › 最近打开
  };
  // `voice` names the voices the chooser lists; it may be freed (the window
  // closing) before the session. settingsFile empty: nothing is read or
  // written, every run starts afresh.
  ReadingSession(TForm1& form, TSpVoice* voice, const Controls& controls, ReadingState& state,
                 const QString& settingsFile);

  // Puts the remembered settings back and opens `fileToOpen`, or failing
  // that the last file. Call once the window's own start-up has run.
  void restore(const QString& fileToOpen);
  // Chooses the voice remembered from the last run, once the chooser lists
  // the voices (they arrive after the window shows).
  void applyRememberedVoice();
  // Writes what is to be remembered. A file that cannot be written is
  // reported once per session, with the reason, and never before the window
  // is shown.
  void remember();

  QString currentFile() const { return currentFile_; }
  // The bookmarks of every file, written with the other settings.
  QList<Bookmark>& bookmarks() { return settings_.bookmarks; }
  const QList<Bookmark>& bookmarks() const { return settings_.bookmarks; }
  const RecentFiles& recentFiles() const { return recent_; }
  QMenu* recentMenu() const { return controls_.recentMenu; }
  // Document position of the start of the last word heard; -1 when none.
  int lastHeardPosition() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What remember() does; throws when the file cannot be written.
  void write();
  void reportSaveFailure(const QString& message);
  void fileOpened(const QString& path);
  void fileSaved(const QString& path);
  void openRecent(const QString& path);
  void moveCaretToLastHeard();
  void notePosition();
  void rebuildRecentMenu();
  void updateCaption();
  void applyVoiceSettings();

  TForm1& form_;
  QPointer<TSpVoice> voice_;
  Controls controls_;
  QString settingsFile_;
  UserSettings settings_;
  RecentFiles recent_;
  QString currentFile_;
  QString baseCaption_;
  QTextCursor lastHeard_;  // follows edits; null when nothing was heard in this text
  int lastHeardStream_ = 0;
  bool readingEnded_ = false;  // the reading of lastHeard_ has ended by itself
  bool saveFailureReported_ = false;
  QString pendingSaveFailure_;  // to be shown once the window is
};

}  // namespace Vexlora
