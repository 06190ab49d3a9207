#include "BookPath.h"

#include <QDir>
#include <QUrl>
#include <stdexcept>

namespace Vexlora::BookPath {

QString folderOf(const QString& part) {
  const qsizetype slash = part.lastIndexOf(u'/');
  return slash < 0 ? QString() : part.left(slash + 1);
}

Target resolve(const QString& folder, const QString& href) {
  const QUrl url(href.trimmed());
  if (!url.scheme().isEmpty() || !url.host().isEmpty()) return {};
  const QString path = url.path(QUrl::FullyDecoded);
  Target target{{}, url.fragment(QUrl::FullyDecoded)};
  if (path.isEmpty()) return target;  // "#id": the referring part itself, which the caller knows
  const QString joined = QDir::cleanPath(path.startsWith(u'/') ? path : folder + path);
  if (joined.startsWith(u'/') || joined == QLatin1String("..") || joined.startsWith(QLatin1String("../")))
    throw std::runtime_error(
        QStringLiteral("电子书已损坏：它的内容清单指向压缩包以外的文件“%1”。").arg(href).toStdString());
  target.part = joined;
  return target;
}

}  // namespace Vexlora::BookPath
