#include "ListeningCommands.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>

#include "ChapterPanel.h"
#include "FindBar.h"
#include "MemoZoom.h"
#include "MenuPlacement.h"
#include "ReadFromHere.h"
#include "Unit1.h"

namespace Vexlora {
namespace {

QAction* command(QMenu& menu, const char* name, const QString& caption, const QString& key) {
  auto* action = new QAction(caption, &menu);
  action->setObjectName(QString::fromLatin1(name));
  action->setShortcut(QKeySequence(key));
  return action;
}

}  // namespace

ListeningCommands::ListeningCommands(TForm1& form, QMenu& readMenu, const QAction& readFromCaret, QMenu& viewMenu,
                                     QPlainTextEdit& memo, const ViewParts& parts)
    : QObject(&form) {
  ChapterPanel& chapters = *parts.chapters;
  const auto run = [&form](auto what) { return [&form, what] { form.errorBox().run(what); }; };

  // Stops what is read and reads from the caret at once; 从光标处朗读 (F6)
  // queues after the reading under way instead, as it always did.
  readFromHere_ = command(readMenu, "ReadFromHereItem", tr("从这里朗读"), QStringLiteral("Ctrl+Return"));
  MenuPlacement::insertAfter(readMenu, &readFromCaret, readFromHere_);
  connect(readFromHere_, &QAction::triggered, &form,
          run([&form, &memo] { form.readFrom(memo.textCursor().selectionStart()); }));
  auto* pointed = new ReadFromHere(memo, *readFromHere_);
  connect(pointed, &ReadFromHere::requested, &form, [&form](int position) {
    form.errorBox().run([&form, position] { form.readFrom(position); });
  });

  QAction* panel = chapters.toggleViewAction();
  panel->setObjectName(QStringLiteral("ChapterPanelItem"));
  panel->setText(tr("目录"));
  panel->setShortcut(QKeySequence(QStringLiteral("F9")));
  viewMenu.addAction(panel);
  QAction* previous = command(viewMenu, "PreviousChapterItem", tr("上一章"), QStringLiteral("Ctrl+PgUp"));
  QAction* next = command(viewMenu, "NextChapterItem", tr("下一章"), QStringLiteral("Ctrl+PgDown"));
  viewMenu.addAction(previous);
  viewMenu.addAction(next);
  const auto step = [&form, &chapters](bool forward) {
    const qsizetype here = form.listeningPosition();
    const qsizetype to = forward ? chapters.nextStart(here) : chapters.previousStart(here);
    if (to >= 0) form.goTo(int(to));
  };
  connect(previous, &QAction::triggered, &form, run([step] { step(false); }));
  connect(next, &QAction::triggered, &form, run([step] { step(true); }));
  connect(&chapters, &ChapterPanel::chapterChosen, &form, [&form](qsizetype position) {
    form.errorBox().run([&form, position] { form.goTo(int(position)); });
  });

  viewMenu.addSeparator()->setObjectName(QStringLiteral("ViewSeparator1"));
  FindBar* findBar = parts.findBar;
  QAction* find = command(viewMenu, "FindItem", tr("查找…"), QStringLiteral("Ctrl+F"));
  QAction* findNext = command(viewMenu, "FindNextItem", tr("查找下一个"), QStringLiteral("F3"));
  QAction* findPrevious = command(viewMenu, "FindPreviousItem", tr("查找上一个"), QStringLiteral("Shift+F3"));
  viewMenu.addActions({find, findNext, findPrevious});
  connect(find, &QAction::triggered, findBar, &FindBar::open);
  connect(findNext, &QAction::triggered, findBar, [findBar] { findBar->find(false); });
  connect(findPrevious, &QAction::triggered, findBar, [findBar] { findBar->find(true); });

  viewMenu.addSeparator()->setObjectName(QStringLiteral("ViewSeparator2"));
  MemoZoom* zoom = parts.zoom;
  QAction* larger = command(viewMenu, "LargerFontItem", tr("放大字体"), QStringLiteral("Ctrl++"));
  // Ctrl+= as well: on most keyboards + is Shift+=.
  larger->setShortcuts({QKeySequence(QStringLiteral("Ctrl++")), QKeySequence(QStringLiteral("Ctrl+="))});
  QAction* smaller = command(viewMenu, "SmallerFontItem", tr("缩小字体"), QStringLiteral("Ctrl+-"));
  QAction* usual = command(viewMenu, "UsualFontItem", tr("默认字号"), QStringLiteral("Ctrl+0"));
  viewMenu.addActions({larger, smaller, usual});
  connect(larger, &QAction::triggered, zoom, [zoom] { zoom->step(1); });
  connect(smaller, &QAction::triggered, zoom, [zoom] { zoom->step(-1); });
  connect(usual, &QAction::triggered, zoom, &MemoZoom::reset);
}

}  // namespace Vexlora
