/*
 * Keeps the marks of many files in one list that belongs to the session, and shows those of the
 * open file as menu items. Adding and clearing edit that list in place, then call remember() and
 * rebuild the menu. A chosen item passes its position to the window's goTo().
 */
#include "Bookmarks.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

#include "ReadingSession.h"
#include "Unit1.h"
#include "UserDialogs.h"

namespace Vexlora {

Bookmarks::Bookmarks(TForm1& form, ReadingSession& session, QPlainTextEdit& memo, QMenu& menu)
    : QObject(&form), form_(form), session_(session), memo_(memo), menu_(&menu) {
  // Listed afresh each time: the open file and its text change meanwhile.
  connect(menu_, &QMenu::aboutToShow, this, &Bookmarks::rebuild);
  // Built at once as well, since Ctrl+D belongs to an item that must exist before the menu is
  // first opened.
  rebuild();
}

QList<Bookmark> Bookmarks::ofOpenFile() const {
  QList<Bookmark> result;
  const QString file = session_.currentFile();
  for (const Bookmark& mark : session_.bookmarks())
    if (!file.isEmpty() && mark.path == file) result.append(mark);
  // Stable, so marks at the same position stay in the order they were added.
  std::stable_sort(result.begin(), result.end(), [](const Bookmark& a, const Bookmark& b) { return a.position < b.position; });
  return result;
}

bool Bookmarks::add() {
  const QString file = session_.currentFile();
  if (file.isEmpty()) {
    form_.dialogs().message(&form_, tr("书签按文件保存：请先保存文本，再添加书签。"));
    return false;
  }
  const int position = form_.listeningPosition();
  const QTextBlock block = memo_.document()->findBlock(position);
  // The offset is counted within the line: position 130 in a line starting at 120 gives up to 24
  // characters from offset 10, never running into the next line.
  const QString label = block.text().mid(position - block.position(), kLabelLength).trimmed();
  QList<Bookmark>& all = session_.bookmarks();
  const Bookmark mark{file, position, label.isEmpty() ? tr("（空行）") : label};
  if (all.contains(mark)) return true;
  // The limit counts the marks of all files together, so the one dropped may belong to another
  // file.
  all.append(mark);
  while (all.size() > kMaximum) all.removeFirst();
  session_.remember();
  rebuild();
  return true;
}

void Bookmarks::clearOpenFile() {
  const QString file = session_.currentFile();
  session_.bookmarks().removeIf([&](const Bookmark& mark) { return mark.path == file; });
  session_.remember();
  rebuild();
}

void Bookmarks::rebuild() {
  menu_->clear();
  QAction* add = menu_->addAction(tr("添加书签"));
  add->setObjectName(QStringLiteral("AddBookmarkItem"));
  add->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
  connect(add, &QAction::triggered, this, [this] { form_.errorBox().run([this] { this->add(); }); });
  const QList<Bookmark> marks = ofOpenFile();
  if (marks.isEmpty()) return;
  menu_->addSeparator();
  // characterCount() includes the closing paragraph mark: a text of 10 characters gives 11, so
  // last is 10, and a mark at 50 jumps to the end.
  const int last = memo_.document()->characterCount() - 1;
  for (const Bookmark& mark : marks) {
    const int line = memo_.document()->findBlock(mark.position).blockNumber() + 1;
    // "&" in the text is a character, not the mark of a shortcut key.
    QAction* jump = menu_->addAction(tr("第 %1 行  %2").arg(line).arg(QString(mark.label).replace(u'&', QStringLiteral("&&"))));
    jump->setData(mark.position);
    const int position = std::min(mark.position, last);
    connect(jump, &QAction::triggered, this, [this, position] { form_.errorBox().run([this, position] { form_.goTo(position); }); });
  }
  menu_->addSeparator();
  QAction* clear = menu_->addAction(tr("清除本文件的书签"));
  clear->setObjectName(QStringLiteral("ClearBookmarksItem"));
  connect(clear, &QAction::triggered, this, &Bookmarks::clearOpenFile);
}

}  // namespace Vexlora
