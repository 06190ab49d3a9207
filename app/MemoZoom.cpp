#include "MemoZoom.h"

#include <QPlainTextEdit>
#include <QWheelEvent>
#include <algorithm>

namespace Vexlora {

MemoZoom::MemoZoom(QPlainTextEdit& memo) : QObject(&memo), memo_(memo), usual_(memo.font().pixelSize()) {
  if (usual_ <= 0) usual_ = 15;
  // The viewport gets the wheel; the text area's own Ctrl+wheel zoom would
  // change the font behind our back, unremembered.
  memo.viewport()->installEventFilter(this);
}

int MemoZoom::pixelSize() const {
  const int pixels = memo_.font().pixelSize();
  return pixels > 0 ? pixels : usual_;
}

void MemoZoom::setPixelSize(int pixels) {
  pixels = std::clamp(pixels, kSmallest, kLargest);
  if (pixels == pixelSize()) return;
  QFont font = memo_.font();
  font.setPixelSize(pixels);
  memo_.setFont(font);
  emit changed(pixels);
}

void MemoZoom::step(int steps) { setPixelSize(pixelSize() + steps * kStep); }

void MemoZoom::reset() { setPixelSize(usual_); }

bool MemoZoom::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->modifiers() & Qt::ControlModifier) {
      // One notch is 120; a touchpad sends it in small parts.
      wheelDelta_ += wheel->angleDelta().y();
      const int notches = wheelDelta_ / 120;
      wheelDelta_ -= notches * 120;
      if (notches != 0) step(notches);
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace Vexlora
