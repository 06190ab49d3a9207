#include "ListeningCommands.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>

#include "ChapterPanel.h"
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
                                     QPlainTextEdit& memo, ChapterPanel& chapters)
    : QObject(&form) {
  const auto run = [&form](auto what) { return [&form, what] { form.errorBox().run(what); }; };

  // Stops what is read and reads from the caret at once; 从光标处朗读 (F6)
  // queues after the reading under way instead, as it always did.
  readFromHere_ = command(readMenu, "ReadFromHereItem", QStringLiteral("从这里朗读"), QStringLiteral("Ctrl+Return"));
  MenuPlacement::insertAfter(readMenu, &readFromCaret, readFromHere_);
  connect(readFromHere_, &QAction::triggered, &form,
          run([&form, &memo] { form.readFrom(memo.textCursor().selectionStart()); }));
  auto* pointed = new ReadFromHere(memo, *readFromHere_);
  connect(pointed, &ReadFromHere::requested, &form, [&form](int position) {
    form.errorBox().run([&form, position] { form.readFrom(position); });
  });

  QAction* panel = chapters.toggleViewAction();
  panel->setObjectName(QStringLiteral("ChapterPanelItem"));
  panel->setText(QStringLiteral("目录"));
  panel->setShortcut(QKeySequence(QStringLiteral("F9")));
  viewMenu.addAction(panel);
  QAction* previous = command(viewMenu, "PreviousChapterItem", QStringLiteral("上一章"), QStringLiteral("Ctrl+PgUp"));
  QAction* next = command(viewMenu, "NextChapterItem", QStringLiteral("下一章"), QStringLiteral("Ctrl+PgDown"));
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
}

}  // namespace Vexlora
