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

  // The same commands as the toolbar buttons; what follows them (the status,
  // the remembered place) follows the voice's state, not the button.
  const auto commandItem = [&](const char* name, const QString& caption, const QString& key, void (TForm1::*command)()) {
    QAction* action = form.N6->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(QKeySequence(key));
    connect(action, &QAction::triggered, &form, [&form, command] { form.errorBox().run([&form, command] { (form.*command)(); }); });
    return action;
  };
  form.N6->addSeparator()->setObjectName(QStringLiteral("N6Separator2"));
  pause_ = commandItem("PauseItem", tr("暂停"), QStringLiteral("F7"), &TForm1::SpeedButton5Click);
  resume_ = commandItem("ResumeItem", tr("继续"), QStringLiteral("F8"), &TForm1::SpeedButton6Click);
  stop_ = commandItem("StopItem", tr("停止"), QStringLiteral("Esc"), &TForm1::SpeedButton7Click);
  // Esc means "leave this" everywhere else; it stops only a reading.
  stop_->setEnabled(status.isActive());
  connect(&status, &ReadingStatus::activeChanged, stop_, &QAction::setEnabled);
  form.N6->addSeparator()->setObjectName(QStringLiteral("N6Separator3"));
  readClipboard_ = form.N6->addAction(tr("朗读剪贴板"));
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
