#include "KeyboardCommands.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace Vexlora {

KeyboardCommands::KeyboardCommands(QPlainTextEdit& memo, const Controls& controls, QObject* parent)
    : QObject(parent), memo_(memo) {
  // Back to the text after every command: menu items (a menu reports the
  // items of its submenus too), toolbar buttons and the choosers. These run
  // after the commands, which were connected first.
  for (QAction* top : controls.menuBar->actions())
    if (QMenu* menu = top->menu()) connect(menu, &QMenu::triggered, this, &KeyboardCommands::focusText);
  for (QToolButton* button : controls.buttons->findChildren<QToolButton*>())
    connect(button, &QToolButton::clicked, this, &KeyboardCommands::focusText);
  connect(controls.voices, &QComboBox::activated, this, &KeyboardCommands::focusText);
  connect(controls.quality, &QComboBox::activated, this, &KeyboardCommands::focusText);
  focusText();
}

void KeyboardCommands::focusText() { memo_.setFocus(); }

}  // namespace Vexlora
