#include "VoiceChooser.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace Vexlora {

int VoiceChooser::listWidth(const QComboBox* chooser) {
  const QFontMetrics metrics(chooser->view()->font());
  int longest = 0;
  for (int i = 0; i < chooser->count(); ++i) longest = std::max(longest, metrics.horizontalAdvance(chooser->itemText(i)));
  const int scrollBar = chooser->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, chooser);
  // Item padding and the list's frame on both sides.
  return longest + scrollBar + 4 * chooser->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 24;
}

void VoiceChooser::fitListToItems(QComboBox* chooser) {
  chooser->view()->setMinimumWidth(std::max(chooser->width(), listWidth(chooser)));
  chooser->view()->setTextElideMode(Qt::ElideNone);
}

}  // namespace Vexlora
