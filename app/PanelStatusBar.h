// A status bar of fixed panels, each a label of its own width.
#pragma once

#include <QStatusBar>
#include <vector>

class QLabel;

namespace Vexlora {

class PanelStatusBar : public QStatusBar {
  Q_OBJECT
 public:
  explicit PanelStatusBar(QWidget* parent = nullptr);

  // Adds a panel at least minimumWidth wide; a stretching panel takes the
  // rest of the bar, so its text is never cut.
  QLabel* addPanel(int minimumWidth, Qt::Alignment alignment, bool stretch);
  int panelCount() const { return static_cast<int>(panels_.size()); }
  QString panelText(int index) const;
  void setPanelText(int index, const QString& text);

 private:
  std::vector<QLabel*> panels_;
};

}  // namespace Vexlora
