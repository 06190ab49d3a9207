// The listener's commands: 从这里朗读 of the 朗读 menu (with the double-click
// and context-menu ways to it), and those of the 查看 menu: 上一章 and 下一章
// (the 目录 panel's item is the panel's own), the find bar, the font size.
#pragma once

#include <QObject>

#include "MainMenu.h"

class QPlainTextEdit;
class TForm1;

namespace Vexlora {

class ChapterPanel;
class FindBar;
class MemoZoom;

class ListeningCommands : public QObject {
  Q_OBJECT
 public:
  struct ViewParts {
    ChapterPanel* chapters;
    FindBar* findBar;
    MemoZoom* zoom;
  };
  ListeningCommands(TForm1& form, const MainMenu::Read& read, const MainMenu::View& view, QPlainTextEdit& memo,
                    const ViewParts& parts);
};

}  // namespace Vexlora
