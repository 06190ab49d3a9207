/*
 * Turns QMenu's insert-before into an insert-after.
 */
#include "MenuPlacement.h"

#include <QAction>
#include <QMenu>

namespace Vexlora::MenuPlacement {

void insertAfter(QMenu& menu, const QAction* anchor, QAction* item) {
  const QList<QAction*> items = menu.actions();
  const qsizetype at = items.indexOf(anchor);
  // A null first argument appends, which covers an anchor that is missing or last.
  menu.insertAction(at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr, item);
}

}  // namespace Vexlora::MenuPlacement
