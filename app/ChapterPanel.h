// The 目录 side panel: the chapters of the text in the text area, as a tree.
// A book brings its own table of contents (setChapters); plain text gets the
// chapter headings found in it, looked for again after edits. Each entry
// keeps its place as the text is edited (a cursor in the document), so a
// jump always lands on the heading it names.
//
// Activating an entry asks for a jump (chapterChosen); the window decides
// whether that moves the caret or the reading. The entry of the chapter
// being read or holding the caret is kept selected.
#pragma once

#include <QDockWidget>
#include <QList>
#include <QTextCursor>
#include <QTimer>

#include "book/BookChapter.h"

class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace Vexlora {

class ChapterPanel : public QDockWidget {
  Q_OBJECT
 public:
  ChapterPanel(QPlainTextEdit& memo, QWidget* parent);

  // The open book's own chapters, positions in the text area's text. Call
  // once the book's text is in the text area; they are shown until another
  // text is opened (textReplaced).
  void setChapters(const BookChapters& chapters);
  // Another text was opened or the text area emptied: its chapters are the
  // headings found in it.
  void textReplaced();

  // The chapters shown, with their positions as they are now.
  BookChapters chapters() const;
  // Start of the chapter after / before the one that holds `position`; -1
  // when there is none. Before the first chapter's heading "previous" is -1.
  qsizetype nextStart(qsizetype position) const;
  qsizetype previousStart(qsizetype position) const;
  // Selects the entry of the chapter holding `position`.
  void showPosition(qsizetype position);

  // The width the panel opens at: the user's from the last run when given
  // (0: none), else about a dozen characters of a title, never more than a
  // quarter of the window.
  void setRememberedWidth(int width) { rememberedWidth_ = width; }
  // The width to remember: the one the user left it at, or the remembered
  // one while it was not shown in this run; 0 when neither.
  int widthToRemember() const;
  int defaultWidth() const;

 protected:
  void showEvent(QShowEvent* event) override;

 signals:
  void chapterChosen(qsizetype position);

 private:
  struct Entry {
    QString title;
    QTextCursor place;  // follows edits
    int level = 1;
  };
  void findHeadings();
  void fill();
  // Index of the last entry starting at or before `position`, -1 when none.
  int entryAt(qsizetype position) const;

  QPlainTextEdit& memo_;
  QTreeWidget* tree_ = nullptr;
  QList<Entry> entries_;
  QList<QTreeWidgetItem*> items_;  // in the order of entries_
  bool fromBook_ = false;
  int rememberedWidth_ = 0;
  bool sized_ = false;  // given its opening width in this run
  QTimer refind_;  // plain text: headings are found again a moment after edits stop
};

}  // namespace Vexlora
