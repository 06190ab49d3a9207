// vexlora-say's voice catalogue commands: --catalogue lists the voices that
// can be downloaded with their state, --download NAME downloads and installs
// one with a progress line on standard error, --remove NAME removes one.
#pragma once

#include <QCoreApplication>
#include <QString>

namespace Vexlora {

class CatalogueCommand {
  Q_DECLARE_TR_FUNCTIONS(Vexlora::CatalogueCommand)

 public:
  // mirrorBase: --mirror, overriding the setting when not empty.
  explicit CatalogueCommand(QString mirrorBase) : mirrorBase_(std::move(mirrorBase)) {}

  // Each throws std::runtime_error with a message for the user.
  void list();
  void download(const QString& id);
  void remove(const QString& id);

 private:
  QString mirrorBase_;
};

}  // namespace Vexlora
