// Keyboard use of the window: shortcuts on the menu items (shown in the
// menus), the commands that had only toolbar buttons (暂停, 继续, 停止) and
// 朗读剪贴板 added to the 朗读 menu after its own items, and the keyboard
// focus kept in the text area at start-up and after every command, so typing
// always lands in the text.
#pragma once

#include <QObject>

class QAction;
class TForm1;

namespace Vexlora {

class ReadingStatus;

class KeyboardCommands : public QObject {
  Q_OBJECT
 public:
  // Esc stops only while `status` reports a reading under way.
  KeyboardCommands(TForm1& form, ReadingStatus& status);

  QAction* pauseAction() const { return pause_; }
  QAction* resumeAction() const { return resume_; }
  QAction* stopAction() const { return stop_; }
  QAction* readClipboardAction() const { return readClipboard_; }

 private:
  void focusText();

  TForm1& form_;
  QAction* pause_ = nullptr;
  QAction* resume_ = nullptr;
  QAction* stop_ = nullptr;
  QAction* readClipboard_ = nullptr;
};

}  // namespace Vexlora
