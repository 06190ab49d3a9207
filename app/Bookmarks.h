// 书签: places marked in a file (添加书签, Ctrl+D, at the word being heard or
// the caret), listed under 查看 › 书签 for the open file, in the order of the
// text; choosing one goes there (and the reading with it while reading).
// They are kept per file in the settings, across runs.
#pragma once

#include <QList>
#include <QObject>

#include "Bookmark.h"

class QMenu;
class QPlainTextEdit;
class TForm1;

namespace Vexlora {

class ReadingSession;

class Bookmarks : public QObject {
  Q_OBJECT
 public:
  // At most this many are kept in all; the oldest go first.
  static constexpr int kMaximum = 500;
  // Words of the text shown for a bookmark.
  static constexpr int kLabelLength = 24;

  // `menu`: 查看 › 书签, listed afresh each time it opens.
  Bookmarks(TForm1& form, ReadingSession& session, QPlainTextEdit& memo, QMenu& menu);

  // Marks the listener's place in the open file; false (with a message)
  // when the text is not a file yet.
  bool add();
  // The open file's bookmarks, in the order of the text.
  QList<Bookmark> ofOpenFile() const;
  QMenu* menu() const { return menu_; }

 private:
  void rebuild();
  void clearOpenFile();

  TForm1& form_;
  ReadingSession& session_;
  QPlainTextEdit& memo_;
  QMenu* menu_ = nullptr;
};

}  // namespace Vexlora
