// Answers the program's real modal windows (message boxes, file dialogs)
// with key events, as a person at the keyboard would: Tab to a button and
// Space, a file name typed and Enter, Escape. The steps run in order, each
// on the next modal window that shows up; what the windows said is recorded.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>

class QLineEdit;
class QWidget;

class ModalDriver : public QObject {
  Q_OBJECT
 public:
  ModalDriver();

  // A message box: the button whose text starts with `text` (mnemonics
  // ignored) is chosen.
  ModalDriver& press(const QString& text);
  // A file dialog: `path` is typed into its name field, then Enter.
  ModalDriver& type(const QString& path);
  // Any modal window: Escape.
  ModalDriver& escape();

  // Types `text` into `widget` key by key; characters beyond ASCII come as
  // key events carrying their text, as an input method delivers them.
  static void typeText(QWidget* widget, const QString& text);

  bool done() const { return steps_.empty(); }
  // Waits until every step ran (true) or the time is up.
  bool waitDone(int milliseconds = 20000);

  QStringList boxTexts;      // each message box's text, in order
  QStringList proposedNames;  // each file dialog's name field as it opened
  QString failure;            // a step that could not be done

 private:
  struct Step {
    enum Kind { Press, Type, Escape } kind;
    QString argument;
  };
  void poll();
  void act(QWidget* window);
  static void confirmName(QLineEdit* edit);

  std::deque<Step> steps_;
  QPointer<QWidget> last_;
  bool acting_ = false;
  bool typedLast_ = false;  // the last step typed a name into a file dialog
  QString lastName_;
  QTimer timer_;
  QElapsedTimer clock_;
};
