// Where a command added to one of the window's menus goes.
#pragma once

class QAction;
class QMenu;

namespace Vexlora::MenuPlacement {

// Puts `item` right after `anchor` in `menu` (at the end when the anchor is
// not there): commands that belong with an existing one stand beside it.
void insertAfter(QMenu& menu, const QAction* anchor, QAction* item);

}  // namespace Vexlora::MenuPlacement
