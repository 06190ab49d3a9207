// The 安装语音包… command of the 语音包 menu: a neural voice the person
// downloaded (a .tar.bz2 archive as the model sites publish it, or a folder
// it was unpacked into) is checked and copied into the user's voices folder,
// then the voice chooser lists it. The copying runs on a worker thread behind
// a modal box with 取消, so the window keeps painting while a large model is
// unpacked; the window itself only calls run().
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QComboBox;
class TForm1;
class TSpVoice;

namespace Vexlora {

class VoiceInstallCommand : public QObject {
  Q_OBJECT
 public:
  // Runs when `item` (语音包 › 安装语音包…) is triggered; `chooser` lists
  // `voice`'s voices. The voice may be freed (the window closing) while
  // this lives.
  VoiceInstallCommand(TForm1& form, QAction& item, TSpVoice* voice, QComboBox& chooser);

  // Asks for an archive or a folder and installs it. Throws with a message
  // for the person when the installation fails; a cancel is no failure.
  void run();
  // Installs source (an archive or a folder) into the user's voices folder
  // and lists the new voices in the chooser, with a message naming them
  // once the engine has listed them. Returns false when the person
  // cancelled. Throws as run() does.
  bool install(const QString& source);

  // Where the voices go: $XDG_DATA_HOME/vexlora/voices.
  static QString voicesFolder();

 private:
  // Restarts the speech service's engines; once they have named the voices,
  // fills the chooser again, keeping the voice chosen, and calls then() with
  // the descriptions of voices not listed before.
  void reloadVoices(std::function<void(const QStringList& added)> then);

  TForm1& form_;
  QPointer<TSpVoice> voice_;
  QComboBox& chooser_;
};

}  // namespace Vexlora
