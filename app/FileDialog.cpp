/*
 * Shows the open or save dialog through UserDialogs and remembers the answer; a cancelled dialog
 * leaves FileName as it was.
 */
#include "FileDialog.h"

#include "UserDialogs.h"

namespace Vexlora {

bool FileDialog::Execute(UserDialogs& dialogs, QWidget* parent) {
  const FileDialogRequest request{Filter, DefaultExt, FileName};
  const std::optional<QString> chosen =
      kind_ == Kind::Open ? dialogs.getOpenFileName(parent, request) : dialogs.getSaveFileName(parent, request);
  if (!chosen) return false;
  FileName = *chosen;
  return true;
}

}  // namespace Vexlora
