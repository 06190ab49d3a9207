// What 按章节导出… asks before it starts: shows the chapters found (or that
// none were, with the choice of the whole text as one chapter), and lets the
// person choose the folder and the type of sound file.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "ChapterFinder.h"
#include "SubtitleFiles.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace Vexlora {

class SoundFileType;

class ChapterExportDialog : public QDialog {
  Q_OBJECT
 public:
  // folder, typeIndex (into SoundFileType::all()) and the subtitles are proposed.
  ChapterExportDialog(const std::vector<Chapter>& chapters, const QString& folder, int typeIndex,
                      SubtitleFiles::Format subtitles, QWidget* parent);

  QString folder() const;
  int typeIndex() const;
  SubtitleFiles::Format subtitles() const;
  // Only where no chapter was found: whether the whole text is to be one.
  bool wholeTextAsOne() const;

 private:
  void chooseFolder();
  void updateExportButton();

  QLineEdit* folder_;
  QComboBox* type_;
  QComboBox* subtitles_;
  QCheckBox* wholeText_ = nullptr;
  QPushButton* export_;
};

}  // namespace Vexlora
