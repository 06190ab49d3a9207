// Keyboard use of the window: the keyboard focus kept in the text area at
// start-up and after every command (menu items, toolbar buttons, choosers),
// so typing always lands in the text. The keys themselves are declared with
// the menu items (MainMenu), where the menus show them.
#pragma once

#include <QObject>

class QComboBox;
class QMenuBar;
class QPlainTextEdit;
class QToolBar;

namespace Vexlora {

class KeyboardCommands : public QObject {
  Q_OBJECT
 public:
  struct Controls {
    QMenuBar* menuBar;
    QToolBar* buttons;
    QComboBox* voices;
    QComboBox* quality;
  };
  // Connect after the commands: the text gets the focus once they ran.
  KeyboardCommands(QPlainTextEdit& memo, const Controls& controls, QObject* parent);

 private:
  void focusText();

  QPlainTextEdit& memo_;
};

}  // namespace Vexlora
