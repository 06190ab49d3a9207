// The find bar under the text area (查找, Ctrl+F): not a dialog, so the
// text stays in reach while it is open. Typing looks for the text from the
// caret on; Enter and F3 go to the next place, Shift+Enter and Shift+F3 to
// the one before, past the end of the text round to its start (and the bar
// says so). Esc in the bar closes it and gives the text area the keyboard.
#pragma once

#include <QToolBar>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace Vexlora {

class FindBar : public QToolBar {
  Q_OBJECT
 public:
  FindBar(QPlainTextEdit& memo, QWidget* parent);

  // Shows the bar with the field ready, holding the selection when it is
  // a short piece of one line.
  void open();
  // Goes to the next (or previous) place of the text in the field; opens
  // the bar when there is nothing to look for yet. False when it is not in
  // the text.
  bool find(bool backward);

  QLineEdit* field() const { return field_; }
  // 未找到, 已从头开始, 已从末尾开始 or nothing.
  QString status() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Looks from `from` on (or back); wraps once round the text.
  bool findFrom(int from, bool backward);
  void close();

  QPlainTextEdit& memo_;
  QLineEdit* field_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace Vexlora
