// The voice catalogue's window: the natural voices that can be downloaded,
// Chinese first and filterable by language, each with its sizes, licence,
// a note on its quality and its state (未安装 / 下载中 42% 1.2 MB/s 剩余 3 分钟
// / 已暂停 / 已安装 / 已损坏). 下载, 暂停/继续 and 取消下载 drive downloads that
// run beside everything else (several at once if the person wants); 试听
// speaks a sample with an installed voice; 删除 removes one after a question.
// The mirror and catalogue URLs are set here too. Not modal, and nothing in it
// waits on the window's thread for the network or the disk.
#pragma once

#include <QDialog>
#include <QMap>
#include <QPointer>
#include <memory>

#include "CatalogueSettings.h"
#include "VoiceCatalogue.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPushButton;
class QTableWidget;
class TForm1;
class TSpVoice;

namespace Vexlora {

namespace Catalogue {
class VoiceDownload;
}
class VoiceCatalogueCommand;

class VoiceCatalogueDialog : public QDialog {
  Q_OBJECT
 public:
  VoiceCatalogueDialog(VoiceCatalogueCommand& command, TForm1& form);
  ~VoiceCatalogueDialog() override;

  QString voicesFolder() const;
  // The download of a voice, nullptr when none runs or waits.
  Catalogue::VoiceDownload* download(const QString& voiceId) const;
  // Selects the row of a voice (tests and the person's keyboard).
  void select(const QString& voiceId);

  // The buttons' work on the selected voice.
  void downloadSelected();
  void pauseOrResumeSelected();
  void cancelSelected();
  void previewSelected();
  void speakPreview(const QString& voiceId, const QString& name, bool chinese);
  void removeSelected();

 private:
  void loadCatalogue();
  void fetchNewerCatalogue();
  void fillTable();
  void updateRow(const QString& voiceId);
  void updateButtons();
  void saveSettings();
  void showMessage(const QString& text);
  const Catalogue::CatalogueVoice* selected() const;
  QString stateText(const Catalogue::CatalogueVoice& voice) const;

  VoiceCatalogueCommand& command_;
  TForm1& form_;
  Catalogue::CatalogueSettings settings_;
  Catalogue::VoiceCatalogue catalogue_;
  QNetworkAccessManager* network_;
  QMap<QString, Catalogue::VoiceDownload*> downloads_;
  std::unique_ptr<TSpVoice> preview_;

  QComboBox* languageFilter_;
  QTableWidget* table_;
  QLabel* message_;
  QLineEdit* mirrorEdit_;
  QLineEdit* catalogueUrlEdit_;
  QPushButton* downloadButton_;
  QPushButton* pauseButton_;
  QPushButton* cancelButton_;
  QPushButton* previewButton_;
  QPushButton* removeButton_;
};

}  // namespace Vexlora
