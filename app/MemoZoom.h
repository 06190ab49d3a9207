// The size of the text area's font: larger and smaller by key (Ctrl+plus,
// Ctrl+minus, Ctrl+0 for the usual size) or by turning the wheel with Ctrl
// held. The size is in pixels, as the text area's font is given; the
// session remembers it.
#pragma once

#include <QObject>

class QPlainTextEdit;

namespace Vexlora {

class MemoZoom : public QObject {
  Q_OBJECT
 public:
  static constexpr int kSmallest = 9;
  static constexpr int kLargest = 60;
  static constexpr int kStep = 2;

  explicit MemoZoom(QPlainTextEdit& memo);

  int pixelSize() const;
  // Clamped to kSmallest..kLargest.
  void setPixelSize(int pixels);
  void step(int steps);
  void reset();
  int usualSize() const { return usual_; }

 signals:
  void changed(int pixels);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPlainTextEdit& memo_;
  int usual_;
  int wheelDelta_ = 0;  // eighths of a degree not yet a whole notch (touchpads)
};

}  // namespace Vexlora
