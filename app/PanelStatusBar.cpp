/*
 * Lays out labels in the order they are added and addresses them by that order, counted from 0.
 */
#include "PanelStatusBar.h"

#include <QLabel>

namespace Vexlora {

PanelStatusBar::PanelStatusBar(QWidget* parent) : QStatusBar(parent) { setSizeGripEnabled(true); }

QLabel* PanelStatusBar::addPanel(int minimumWidth, Qt::Alignment alignment, bool stretch) {
  auto* label = new QLabel(this);
  // Taken before the push_back, so the number in the name equals the panel's index.
  label->setObjectName(QStringLiteral("StatusPanel%1").arg(panels_.size()));
  label->setAlignment(alignment | Qt::AlignVCenter);
  label->setMinimumWidth(minimumWidth);
  // Keeps a longer text from widening the panel.
  if (!stretch) label->setFixedWidth(minimumWidth);
  addWidget(label, stretch ? 1 : 0);
  panels_.push_back(label);
  return label;
}

QString PanelStatusBar::panelText(int index) const { return panels_.at(index)->text(); }

void PanelStatusBar::setPanelText(int index, const QString& text) { panels_.at(index)->setText(text); }

}  // namespace Vexlora
