/*
 * Wires the reading, chapter, find and zoom actions to the objects that carry them out, all in the
 * constructor. What starts or moves the reading passes through the form's error box; the find and
 * zoom slots call their helper directly. The chapter steps start from the form's listening
 * position, ask the chapter panel for a target and hand it to the form.
 */
#include "ListeningCommands.h"

#include <QAction>
#include <QPlainTextEdit>

#include "ChapterPanel.h"
#include "FindBar.h"
#include "MemoZoom.h"
#include "ReadFromHere.h"
#include "Unit1.h"

namespace Vexlora {

ListeningCommands::ListeningCommands(TForm1& form, const MainMenu::Read& read, const MainMenu::View& view,
                                     QPlainTextEdit& memo, const ViewParts& parts)
    : QObject(&form) {
  ChapterPanel& chapters = *parts.chapters;
  // The callable is copied into the slot, so a temporary will do, but whatever it captures by
  // reference must live as long as the connection.
  const auto run = [&form](auto what) { return [&form, what] { form.errorBox().run(what); }; };

  // Stops what is read and reads from the caret at once; 从光标处朗读 (F6)
  // queues after the reading under way instead, as it always did.
  connect(read.fromHere, &QAction::triggered, &form,
          run([&form, &memo] { form.readFrom(memo.textCursor().selectionStart()); }));
  auto* pointed = new ReadFromHere(memo, *read.fromHere);
  connect(pointed, &ReadFromHere::requested, &form, [&form](int position) {
    form.errorBox().run([&form, position] { form.readFrom(position); });
  });

  // Both slots below keep a copy of this lambda. It refers to the panel itself, not to the parts
  // struct, so it stays valid after the constructor returns.
  const auto step = [&form, &chapters](bool forward) {
    const qsizetype here = form.listeningPosition();
    const qsizetype to = forward ? chapters.nextStart(here) : chapters.previousStart(here);
    // Negative means there is no chapter that way, and the reading stays put; 0 is a real target,
    // the start of the text.
    if (to >= 0) form.goTo(int(to));
  };
  connect(view.previousChapter, &QAction::triggered, &form, run([step] { step(false); }));
  connect(view.nextChapter, &QAction::triggered, &form, run([step] { step(true); }));
  connect(&chapters, &ChapterPanel::chapterChosen, &form, [&form](qsizetype position) {
    form.errorBox().run([&form, position] { form.goTo(int(position)); });
  });

  FindBar* findBar = parts.findBar;
  connect(view.find, &QAction::triggered, findBar, &FindBar::open);
  connect(view.findNext, &QAction::triggered, findBar, [findBar] { findBar->find(false); });
  connect(view.findPrevious, &QAction::triggered, findBar, [findBar] { findBar->find(true); });

  MemoZoom* zoom = parts.zoom;
  connect(view.largerFont, &QAction::triggered, zoom, [zoom] { zoom->step(1); });
  connect(view.smallerFont, &QAction::triggered, zoom, [zoom] { zoom->step(-1); });
  connect(view.usualFont, &QAction::triggered, zoom, &MemoZoom::reset);
}

}  // namespace Vexlora
