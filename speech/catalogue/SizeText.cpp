/*
 * Turns numbers into the short Chinese texts shown for sizes, speeds and remaining time; speed
 * reuses the size text.
 */
#include "SizeText.h"

namespace Vexlora::Catalogue::SizeText {

QString bytes(qint64 n) {
  // Decimal units, as the release pages and file managers give sizes.
  if (n < 1000) return QStringLiteral("%1 字节").arg(n);
  // One decimal is shown below ten units and none above: 1500 gives "1.5 KB", 163000000 gives "163
  // MB".
  if (n < 1000 * 1000) return QStringLiteral("%1 KB").arg(QString::number(n / 1e3, 'f', n < 10000 ? 1 : 0));
  if (n < 1000LL * 1000 * 1000) return QStringLiteral("%1 MB").arg(QString::number(n / 1e6, 'f', n < 10000000 ? 1 : 0));
  return QStringLiteral("%1 GB").arg(QString::number(n / 1e9, 'f', 1));
}

QString speed(double bytesPerSecond) { return bytes(qint64(bytesPerSecond)) + QStringLiteral("/s"); }

QString timeLeft(int seconds) {
  if (seconds < 0) return {};
  if (seconds < 60) return QStringLiteral("剩余 %1 秒").arg(seconds);
  // Minutes are rounded up: 61 seconds gives 2.
  if (seconds < 3600) return QStringLiteral("剩余 %1 分钟").arg((seconds + 59) / 60);
  return QStringLiteral("剩余 %1 小时 %2 分钟").arg(seconds / 3600).arg((seconds % 3600 + 59) / 60);
}

}  // namespace Vexlora::Catalogue::SizeText
