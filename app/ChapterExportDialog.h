// What 按章节导出… asks before it starts: shows the chapters found (or that
// none were, with the choice of the whole text as one chapter), and lets the
// person choose the folder and the type of sound file.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "ChapterFinder.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace Vexlora {

class SoundFileType;

class ChapterExportDialog : public QDialog {
  Q_OBJECT
 public:
  // folder and typeIndex (into SoundFileType::all()) are proposed.
  ChapterExportDialog(const std::vector<Chapter>& chapters, const QString& folder, int typeIndex, QWidget* parent);

  QString folder() const;
  int typeIndex() const;
  // Only where no chapter was found: whether the whole text is to be one.
  bool wholeTextAsOne() const;

 private:
  void chooseFolder();
  void updateExportButton();

  QLineEdit* folder_;
  QComboBox* type_;
  QCheckBox* wholeText_ = nullptr;
  QPushButton* export_;
};

}  // namespace Vexlora
