#include "KeyboardCommands.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>

#include "ReadingStatus.h"
#include "Unit1.h"

namespace Vexlora {

KeyboardCommands::KeyboardCommands(TForm1& form, ReadingStatus& status) : QObject(&form), form_(form) {
  form.N2->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
  form.N3->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
  form.N4->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
  form.N7->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
  form.N8->setShortcut(QKeySequence(QStringLiteral("F5")));
  form.N9->setShortcut(QKeySequence(QStringLiteral("F6")));

  // Pause, Resume and Stop go through their toolbar buttons, so whatever
  // follows a button (the status, the remembered place) follows the key too.
  const auto buttonItem = [&](const char* name, const QString& caption, const QString& key, QToolButton* button) {
    QAction* action = form.N6->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(QKeySequence(key));
    connect(action, &QAction::triggered, button, &QToolButton::click);
    return action;
  };
  form.N6->addSeparator()->setObjectName(QStringLiteral("N6Separator2"));
  pause_ = buttonItem("PauseItem", QStringLiteral("暂停"), QStringLiteral("F7"), form.SpeedButton5);
  resume_ = buttonItem("ResumeItem", QStringLiteral("继续"), QStringLiteral("F8"), form.SpeedButton6);
  stop_ = buttonItem("StopItem", QStringLiteral("停止"), QStringLiteral("Esc"), form.SpeedButton7);
  // Esc means "leave this" everywhere else; it stops only a reading.
  stop_->setEnabled(status.isActive());
  connect(&status, &ReadingStatus::activeChanged, stop_, &QAction::setEnabled);
  form.N6->addSeparator()->setObjectName(QStringLiteral("N6Separator3"));
  readClipboard_ = form.N6->addAction(QStringLiteral("朗读剪贴板"));
  readClipboard_->setObjectName(QStringLiteral("ReadClipboardItem"));
  readClipboard_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+V")));
  connect(readClipboard_, &QAction::triggered, &form, [&form] { form.errorBox().run([&form] { form.ReadClipboardClick(); }); });

  // Back to the text after every command: menu items (a menu reports the
  // items of its submenus too), toolbar buttons and the choosers. These run
  // after the commands, which were connected first.
  for (QAction* top : form.menuBar()->actions())
    if (QMenu* menu = top->menu()) connect(menu, &QMenu::triggered, this, &KeyboardCommands::focusText);
  for (QToolButton* button : form.ToolBar1->findChildren<QToolButton*>())
    connect(button, &QToolButton::clicked, this, &KeyboardCommands::focusText);
  connect(form.ComboBox1, &QComboBox::activated, this, &KeyboardCommands::focusText);
  connect(form.ComboBox2, &QComboBox::activated, this, &KeyboardCommands::focusText);
  focusText();
}

void KeyboardCommands::focusText() { form_.Memo1->setFocus(); }

}  // namespace Vexlora
