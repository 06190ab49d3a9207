// Sizes, speeds and times left as the catalogue shows them: "163 MB",
// "1.2 MB/s", "剩余 3 分钟".
#pragma once

#include <QString>

namespace Vexlora::Catalogue::SizeText {

QString bytes(qint64 n);
QString speed(double bytesPerSecond);
QString timeLeft(int seconds);  // empty when unknown (negative)

}  // namespace Vexlora::Catalogue::SizeText
