// The window's only contact with a person outside its own controls: file
// dialogs and message boxes. The program uses QtUserDialogs; tests answer
// in the person's place.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace Vexlora {

// What a file dialog is asked to show. The filter is written as
// "label|pattern" pairs separated by '|'; defaultExt starts with a dot.
struct FileDialogRequest {
  QString filter;
  QString defaultExt;
  QString fileName;  // the proposed name, may be empty
  bool folder = false;  // an existing folder is chosen instead of a file (open only)
};

class UserDialogs {
 public:
  virtual ~UserDialogs() = default;
  // The chosen file name, or nothing when the person cancels.
  virtual std::optional<QString> getOpenFileName(QWidget* parent, const FileDialogRequest& request) = 0;
  // Asks before an existing file is replaced: the name comes back only when
  // the person agreed.
  virtual std::optional<QString> getSaveFileName(QWidget* parent, const FileDialogRequest& request) = 0;
  // A modal question with one button per answer, the first the default and
  // the last the one Escape and the close box choose. Returns the index of
  // the answer chosen.
  virtual int question(QWidget* parent, const QString& text, const QStringList& answers) = 0;
  // A modal box with the text and one OK button.
  virtual void message(QWidget* parent, const QString& text) = 0;
  // A modal box with an error icon and one OK button; text is final.
  virtual void error(QWidget* parent, const QString& text) = 0;
};

}  // namespace Vexlora
