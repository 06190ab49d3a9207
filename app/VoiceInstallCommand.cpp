/*
 * Takes the voice package a person picks, has it installed, and brings the voice chooser up to
 * date. The menu action leads to run(), which asks for a source and passes it to install(); that
 * waits in a modal box, then calls reloadVoices(). The refill and the closing message come in a
 * callback once the restarted engine has named its voices, so the list of ids taken before the
 * restart is carried along to tell new voices from old.
 */
#include "VoiceInstallCommand.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <stdexcept>

#include "SpeechLib_TLB.h"
#include "Unit1.h"
#include "UserDialogs.h"
#include "VoiceChooser.h"
#include "VoiceInstallDialog.h"
#include "VoiceInstaller.h"

namespace Vexlora {

namespace {

QString archiveFilter() {
  return VoiceInstallCommand::tr("语音包压缩包 (*.tar.bz2 *.tar.gz *.tar.xz *.tar)|*.tar.bz2;*.tar.gz;*.tar.xz;*.tar");
}

QStringList idsOf(const ISpeechObjectTokens& voices) {
  QStringList ids;
  for (int i = 0; i < voices.Count(); ++i) ids << voices.Item(i).Id();
  return ids;
}

}  // namespace

VoiceInstallCommand::VoiceInstallCommand(TForm1& form, QAction& item, TSpVoice* voice, QComboBox& chooser)
    : QObject(&form), form_(form), voice_(voice), chooser_(chooser) {
  // run() reports failure by throwing, and Qt does not support exceptions that leave a slot, hence
  // the wrapper.
  connect(&item, &QAction::triggered, this, [this] { form_.errorBox().run([this] { run(); }); });
}

QString VoiceInstallCommand::voicesFolder() { return QFile::decodeName(QByteArray::fromStdString(Engine::userVoicesFolder())); }

void VoiceInstallCommand::run() {
  UserDialogs& dialogs = form_.dialogs();
  const int kind = dialogs.question(&form_,
                                    tr("安装自然语音：请选择下载的语音包压缩包（.tar.bz2 等），"
                                                   "或已经解压的语音模型文件夹。"),
                                    {tr("压缩包…"), tr("文件夹…"), tr("取消")});
  // The answer is the button's index in the list above: 0 archive, 1 folder, 2 cancel.
  if (kind == 2) return;
  FileDialogRequest request;
  if (kind == 0) request.filter = archiveFilter();
  else request.folder = true;
  const std::optional<QString> source = dialogs.getOpenFileName(&form_, request);
  if (!source || source->isEmpty()) return;
  install(*source);
}

bool VoiceInstallCommand::install(const QString& source) {
  const QString folder = VoiceInstallDialog::install(source, voicesFolder(), &form_);
  // Empty means cancelled; a failure has already left as an exception, so the engines restart only
  // after a real install.
  if (folder.isEmpty()) return false;
  // The message names the new voices, which the restarted engine lists a
  // moment later: it comes then.
  reloadVoices([this, folder](const QStringList& added) {
    QString text = tr("语音包已安装到“%1”。").arg(QDir::toNativeSeparators(folder));
    text += added.isEmpty() ? tr("\n\n语音列表中没有新的语音。")
                            : tr("\n\n新的语音：") + added.join(QStringLiteral("、"));
    form_.dialogs().message(&form_, text);
  });
  return true;
}

void VoiceInstallCommand::reloadVoices(std::function<void(const QStringList& added)> then) {
  if (!voice_) throw std::runtime_error(tr("语音已释放").toStdString());
  TSpVoice& voice = *voice_;
  const QStringList before = idsOf(voice.GetVoices());
  const int chosen = chooser_.currentIndex();
  // The chooser's row serves as an index into the ids, so both must keep the same order. With no
  // row chosen (-1) the id stays empty.
  const QString chosenId = chosen >= 0 && chosen < before.size() ? before[chosen] : QString();

  // Reading in progress ends as with 停止: the engines that speak it are replaced.
  form_.SpeedButton7Click();
  voice.reloadVoices();
  VoiceChooser::whenVoicesKnown(voice, this, [this, before, chosenId, then = std::move(then)] {
    // The voice may have been freed during the wait; then() is not called in that case.
    if (!voice_) return;
    const ISpeechObjectTokens after = voice_->GetVoices();
    QComboBox* chooser = &chooser_;
    chooser->clear();
    QStringList added;
    for (int i = 0; i < after.Count(); ++i) {
      chooser->addItem(after.Item(i).GetDescription(0));
      if (!before.contains(after.Item(i).Id())) added << after.Item(i).GetDescription(0);
    }
    // Positions move when a voice comes in before the one chosen: keep it by its id.
    const qsizetype again = idsOf(after).indexOf(chosenId);
    // With A, B listed and B chosen, a new N in front gives N, A, B and row 2. If the id is gone,
    // row 0 is taken, or -1 for an empty list.
    chooser->setCurrentIndex(again >= 0 ? int(again) : (after.Count() > 0 ? 0 : -1));
    VoiceChooser::showCatalogueEntry(chooser, after);
    VoiceChooser::fitListToItems(chooser);
    form_.errorBox().run([&] { then(added); });
  });
}

}  // namespace Vexlora
