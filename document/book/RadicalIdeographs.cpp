/*
 * Replaces CJK radicals in a string with ordinary ideographs by binary search in a sorted table.
 */
#include "RadicalIdeographs.h"

#include <algorithm>

namespace Vexlora {

QString RadicalIdeographs::replace(QString text) {
  for (QChar& c : text) {
    const char16_t u = c.unicode();
    if (u < 0x2E80 || u > 0x2FDF) continue;
    const Row* end = kTable + kRows;
    const Row* found = std::lower_bound(kTable, end, u, [](const Row& row, char16_t code) { return row.radical < code; });
    // lower_bound may stop at a larger radical; then c stays.
    if (found != end && found->radical == u) c = QChar(found->ideograph);
  }
  return text;
}

}  // namespace Vexlora
