// A file dialog of the window (OpenDialog1, SaveDialog1, SaveDialog2): its
// filter, default extension and the file name it remembers for the run.
#pragma once

#include <QString>

class QWidget;

namespace Vexlora {

class UserDialogs;

class FileDialog {
 public:
  enum class Kind { Open, Save };
  explicit FileDialog(Kind kind) : kind_(kind) {}

  QString Filter;      // "label|pattern"
  QString DefaultExt;  // ".txt"
  QString FileName;    // proposed next time, replaced by the chosen name

  // Shows the dialog; true and FileName set when a file was chosen.
  bool Execute(UserDialogs& dialogs, QWidget* parent);

 private:
  Kind kind_;
};

}  // namespace Vexlora
