// The listener's commands: 从这里朗读 in the 朗读 menu (with the double-click
// and context-menu ways to it), and the 查看 menu, declared here in one
// place: the 目录 panel, 上一章 and 下一章, the find bar, the font size.
#pragma once

#include <QObject>

class QAction;
class QMenu;
class QPlainTextEdit;
class TForm1;

namespace Vexlora {

class ChapterPanel;
class FindBar;
class MemoZoom;

class ListeningCommands : public QObject {
  Q_OBJECT
 public:
  // readMenu: the 朗读 menu, where 从这里朗读 follows `readFromCaret`
  // (从光标处朗读); viewMenu: the empty 查看 menu, filled here.
  struct ViewParts {
    ChapterPanel* chapters;
    FindBar* findBar;
    MemoZoom* zoom;
  };
  ListeningCommands(TForm1& form, QMenu& readMenu, const QAction& readFromCaret, QMenu& viewMenu,
                    QPlainTextEdit& memo, const ViewParts& parts);

  QAction* readFromHereAction() const { return readFromHere_; }

 private:
  QAction* readFromHere_ = nullptr;
};

}  // namespace Vexlora
