// The one place where errors end: every exception leaving a command is
// caught here and shown in a modal error box; the window goes on.
#pragma once

#include <QString>
#include <exception>
#include <utility>

class QWidget;

namespace Vexlora {

class UserDialogs;

class ErrorBox {
 public:
  ErrorBox(UserDialogs& dialogs, QWidget* owner) : dialogs_(dialogs), owner_(owner) {}

  // The box's text: the message, with "." appended when its last
  // character's code is above that of '.' and is not a full-width mark that
  // ends a sentence (。！？…．), alone or followed by closing quotes and
  // brackets.
  static QString text(const QString& message);

  void show(const QString& message) const;
  void show(const std::exception& error) const;

  // Runs a command; an exception it throws ends it and is shown.
  template <typename Command>
  void run(Command&& command) const noexcept {
    try {
      std::forward<Command>(command)();
    } catch (const std::exception& error) {
      show(error);
    } catch (...) {
      showUnknown();
    }
  }

 private:
  void showUnknown() const;

  UserDialogs& dialogs_;
  QWidget* owner_;
};

}  // namespace Vexlora
