/*
 * Upper-cases a style name to find its resource, so the case of the name given does not matter,
 * and replaces the application's whole style sheet with that file's UTF-8 text.
 */
#include "VisualStyle.h"

#include <QApplication>
#include <QFile>
#include <stdexcept>

namespace Vexlora {

QString VisualStyle::resourcePath(const QString& name) { return QStringLiteral(":/VCLSTYLE/") + name.toUpper(); }

void VisualStyle::apply(QApplication& app, const QString& name) {
  QFile file(resourcePath(name));
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(QStringLiteral("Style '%1' not found").arg(name).toStdString());
  app.setStyleSheet(QString::fromUtf8(file.readAll()));
}

}  // namespace Vexlora
