// 语音包 › 下载自然语音… and the voice chooser's last entry of the same name:
// both open the voice catalogue, a window of its own beside the main window
// (never modal, so reading and export go on while a voice downloads). When
// the catalogue installs or removes a voice, this brings the voice chooser up
// to date: a new voice is chosen (the person may change it back), and when
// the chosen voice was removed the chooser falls back to 普通话. Reading in
// progress is never cut short for it: the list is renewed once it ends.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QComboBox;
class TForm1;
class TSpVoice;

namespace Vexlora {

class VoiceCatalogueDialog;

class VoiceCatalogueCommand : public QObject {
  Q_OBJECT
 public:
  // Opens the catalogue when `item` (语音包 › 下载自然语音…) is triggered;
  // keeps `chooser`'s list of `voice`'s voices current as voices come and go.
  // The voice may be freed (the window closing) while this lives.
  VoiceCatalogueCommand(TForm1& form, QAction& item, TSpVoice* voice, QComboBox& chooser);

  // Shows the catalogue, made at first use.
  VoiceCatalogueDialog* open();

  // A catalogue voice was installed into folder `voiceId`: chosen once the
  // list is renewed.
  void voiceInstalled(const QString& voiceId);
  // A catalogue voice was removed.
  void voiceRemoved(const QString& voiceId);
  // Whether the voice of that folder is the one chosen.
  bool isChosen(const QString& voiceId) const;

 private:
  void renewChooserWhenIdle();
  void renewChooser();
  // Lists the voices the engine named, keeping chosenId chosen when it is
  // still there.
  void fillChooser(const QString& chosenId);
  void chooserChanged(int index);

  TForm1& form_;
  QPointer<TSpVoice> voice_;
  QComboBox& chooser_;
  QPointer<VoiceCatalogueDialog> dialog_;
  int lastVoiceIndex_ = 0;
  QString toChoose_;       // a voice folder whose first voice is chosen at the next renewal
  bool renewPending_ = false;
};

}  // namespace Vexlora
