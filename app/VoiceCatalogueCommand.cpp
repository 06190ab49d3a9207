#include "VoiceCatalogueCommand.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QTimer>

#include "CrashLeftovers.h"
#include "SpeechLib_TLB.h"
#include "Unit1.h"
#include "VoiceCatalogueDialog.h"
#include "VoiceChooser.h"
#include "VoiceInstaller.h"

namespace Vexlora {

namespace {

// Neural voices are "neural:<folder>:<speaker>".
QString folderPrefix(const QString& voiceId) { return QStringLiteral("neural:") + voiceId + QLatin1Char(':'); }

}  // namespace

VoiceCatalogueCommand::VoiceCatalogueCommand(TForm1& form, QAction& item, TSpVoice* voice, QComboBox& chooser)
    : QObject(&form), form_(form), voice_(voice), chooser_(chooser) {
  connect(&item, &QAction::triggered, this, [this] { form_.errorBox().run([this] { open(); }); });

  // What a crash left in the voices folder goes now, at start, off the
  // window's thread, whether or not the catalogue is opened.
  Catalogue::CrashLeftovers::removeInBackground(QFile::decodeName(QByteArray::fromStdString(Engine::userVoicesFolder())));
  if (voice_ && chooser.count() > 0) VoiceChooser::showCatalogueEntry(&chooser, voice_->GetVoices());
  lastVoiceIndex_ = qMax(0, chooser.currentIndex());
  connect(&chooser, &QComboBox::currentIndexChanged, this, &VoiceCatalogueCommand::chooserChanged);
}

void VoiceCatalogueCommand::chooserChanged(int index) {
  QComboBox* chooser = &chooser_;
  if (!VoiceChooser::isCatalogueEntry(chooser, index)) {
    if (index >= 0) lastVoiceIndex_ = index;
    return;
  }
  // The entry is no voice: the chooser goes back to the voice it showed, and
  // the catalogue opens once this signal has returned.
  const QSignalBlocker quiet(chooser);
  chooser->setCurrentIndex(lastVoiceIndex_ < chooser->count() - 1 ? lastVoiceIndex_ : 0);
  QTimer::singleShot(0, this, [this] { form_.errorBox().run([this] { open(); }); });
}

VoiceCatalogueDialog* VoiceCatalogueCommand::open() {
  if (!dialog_) dialog_ = new VoiceCatalogueDialog(*this, form_);
  dialog_->show();
  dialog_->raise();
  dialog_->activateWindow();
  return dialog_;
}

bool VoiceCatalogueCommand::isChosen(const QString& voiceId) const {
  if (!voice_) return false;
  // The chooser may still show the old list while a restarted engine lists
  // the voices again.
  const ISpeechObjectTokens voices = voice_->GetVoices();
  const int chosen = chooser_.currentIndex();
  return voice_->Voice().Id().startsWith(folderPrefix(voiceId)) ||
         (chosen >= 0 && chosen < voices.Count() && voices.Item(chosen).Id().startsWith(folderPrefix(voiceId)));
}

void VoiceCatalogueCommand::voiceInstalled(const QString& voiceId) {
  toChoose_ = voiceId;
  renewChooserWhenIdle();
}

void VoiceCatalogueCommand::voiceRemoved(const QString& /*voiceId*/) { renewChooserWhenIdle(); }

void VoiceCatalogueCommand::renewChooserWhenIdle() {
  if (!voice_ || renewPending_) return;
  if (voice_->state() == SpeechState::Ready) return renewChooser();
  // Renewing the list restarts the engines, which would end the reading.
  renewPending_ = true;
  connect(voice_.data(), &TSpVoice::stateChanged, this, [this](SpeechState state) {
    if (state != SpeechState::Ready || !renewPending_) return;
    renewPending_ = false;
    disconnect(voice_.data(), &TSpVoice::stateChanged, this, nullptr);
    renewChooser();
  });
}

void VoiceCatalogueCommand::renewChooser() {
  if (!voice_) return;
  TSpVoice& voice = *voice_;
  QComboBox* chooser = &chooser_;
  const ISpeechObjectTokens before = voice.GetVoices();
  const int chosen = chooser->currentIndex();
  const QString chosenId = chosen >= 0 && chosen < before.Count() ? before.Item(chosen).Id() : QString();

  voice.reloadVoices();
  // The restarted engine names the voices a moment later; the chooser keeps
  // the old list until then.
  VoiceChooser::whenVoicesKnown(voice, this, [this, chosenId] { fillChooser(chosenId); });
}

void VoiceCatalogueCommand::fillChooser(const QString& chosenId) {
  if (!voice_) return;
  TSpVoice& voice = *voice_;
  QComboBox* chooser = &chooser_;
  const ISpeechObjectTokens after = voice.GetVoices();
  const QSignalBlocker quiet(chooser);
  chooser->clear();
  int keep = -1, mandarin = -1, fresh = -1;
  for (int i = 0; i < after.Count(); ++i) {
    const QString id = after.Item(i).Id();
    chooser->addItem(after.Item(i).GetDescription(0));
    if (id == chosenId) keep = i;
    if (id == QLatin1String("mandarin")) mandarin = i;
    if (fresh < 0 && !toChoose_.isEmpty() && id.startsWith(folderPrefix(toChoose_))) fresh = i;
  }
  toChoose_.clear();
  // A new voice is chosen; otherwise the one chosen stays, and when it was
  // removed, 普通话 takes its place.
  const int index = fresh >= 0 ? fresh : keep >= 0 ? keep : mandarin >= 0 ? mandarin : (after.Count() > 0 ? 0 : -1);
  chooser->setCurrentIndex(index);
  if (index >= 0) {
    lastVoiceIndex_ = index;
    voice.setVoice(after.Item(index));
  }
  VoiceChooser::showCatalogueEntry(chooser, after);
  VoiceChooser::fitListToItems(chooser);
}

}  // namespace Vexlora
