#include "VoiceChooser.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "SpeechLib_TLB.h"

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

namespace {
// Marks the entry by data, not by its text, which a voice could share.
constexpr int kEntryRole = Qt::UserRole + 40;
}  // namespace

void VoiceChooser::showCatalogueEntry(QComboBox* chooser, const ISpeechObjectTokens& voices) {
  bool natural = false;
  for (int i = 0; i < voices.Count() && !natural; ++i) natural = voices.Item(i).Id().startsWith(QLatin1String("neural:"));
  const int last = chooser->count() - 1;
  const bool shown = isCatalogueEntry(chooser, last);
  // An empty chooser means no voice could be listed; it is filled again later.
  const bool wanted = !natural && voices.Count() > 0 && chooser->count() > (shown ? 1 : 0);
  if (shown && !wanted) chooser->removeItem(last);
  if (shown || !wanted) return;
  chooser->addItem(QStringLiteral("下载自然语音…"));
  chooser->setItemData(chooser->count() - 1, true, kEntryRole);
  chooser->setItemData(chooser->count() - 1, QStringLiteral("从语音目录下载更自然的语音"), Qt::ToolTipRole);
}

bool VoiceChooser::isCatalogueEntry(const QComboBox* chooser, int index) {
  return index >= 0 && chooser->itemData(index, kEntryRole).toBool();
}

int VoiceChooser::chosenVoice(const QComboBox* chooser, int voiceCount) {
  const int index = chooser->currentIndex();
  return index >= 0 && index < voiceCount ? index : 0;
}

void VoiceChooser::whenVoicesKnown(TSpVoice& voice, QObject* owner, std::function<void()> then) {
  voice.GetVoices();  // starts the engine when the voices are not known
  if (voice.voicesKnown()) {
    QTimer::singleShot(0, owner, std::move(then));
    return;
  }
  QObject::connect(&voice, &TSpVoice::voicesChanged, owner, std::move(then), Qt::SingleShotConnection);
}

}  // namespace Vexlora
