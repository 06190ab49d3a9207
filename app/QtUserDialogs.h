// UserDialogs shown with QFileDialog and QMessageBox, captioned with the
// application title.
#pragma once

#include "UserDialogs.h"

namespace Vexlora {

class QtUserDialogs : public UserDialogs {
 public:
  std::optional<QString> getOpenFileName(QWidget* parent, const FileDialogRequest& request) override;
  std::optional<QString> getSaveFileName(QWidget* parent, const FileDialogRequest& request) override;
  int question(QWidget* parent, const QString& text, const QStringList& answers) override;
  void message(QWidget* parent, const QString& text) override;
  void error(QWidget* parent, const QString& text) override;

  // "label|pattern|label|pattern" as QFileDialog name filters.
  static QStringList nameFilters(const QString& filter);
};

}  // namespace Vexlora
