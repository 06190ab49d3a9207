// The main menu, declared here and nowhere else: every menu's items in their
// order, with their text, key and status tip, and the rule that enables the
// ones that are not always live. The window's own commands are wired to its
// handlers here; the helpers that carry out the other commands are handed
// their action (or their submenu, whose choices they fill) and connect to it,
// so no helper adds an entry of its own and the order never depends on the
// order in which the helpers were made.
#pragma once

class QAction;
class QMenu;
class TForm1;

namespace Vexlora {

class ReadingStatus;

class MainMenu {
 public:
  // Builds the menus on `form`'s menu bar and sets the window's menu fields
  // (N1, N2, …). The 目录 panel must exist: its item is the panel's own.
  explicit MainMenu(TForm1& form);

  // 文件
  struct File {
    QMenu* menu;
    QAction *newText, *open, *save;
    QMenu* recent;  // filled by the session's recent-files list
    QAction *update, *exit;
  };
  // 朗读
  struct Read {
    QMenu* menu;
    QAction *fromStart, *fromCaret, *fromHere, *toWave, *chapterExport;
    QMenu* subtitles;  // choices filled by SubtitleOption
    QAction *dictionary, *pause, *resume, *stop, *readClipboard;
    QAction *faster, *slower, *louder, *softer;
    QMenu* sleepTimer;  // choices filled by SleepTimer
  };
  // 查看
  struct View {
    QMenu* menu;
    QAction *chapterPanel, *previousChapter, *nextChapter;
    QAction *find, *findNext, *findPrevious;
    QAction *largerFont, *smallerFont, *usualFont;
    QMenu* theme;      // choices filled by Theme
    QMenu* bookmarks;  // listed afresh by Bookmarks
  };
  // 语音包
  struct Voices {
    QMenu* menu;
    QAction *engines, *chineseVoice, *betterVoices, *install, *catalogue;
  };

  const File& file() const { return file_; }
  const Read& read() const { return read_; }
  const View& view() const { return view_; }
  const Voices& voices() const { return voices_; }

  // 停止 (Esc) is live only while a reading is under way: Esc means "leave
  // this" everywhere else.
  void followReading(const ReadingStatus& status);

 private:
  void buildFile(TForm1& form);
  void buildRead(TForm1& form);
  void buildAbout(TForm1& form);
  void buildVoices(TForm1& form);
  void buildView(TForm1& form);

  File file_{};
  Read read_{};
  View view_{};
  Voices voices_{};
};

}  // namespace Vexlora
