/*
 * Shows the catalogue's voices in a table and carries out the download, preview and removal of the
 * selected one. The voice id stored in the cells ties a row to its voice, and downloads_ ties that
 * id to its job. Signals from a job lead back to updateRow and updateButtons, which work out the
 * state anew from the job and the voices folder instead of keeping a copy of it. A newer catalogue
 * fetched from the network is stored first and then read through loadCatalogue, the same way as at
 * start. Installs and removals are passed on to command_, which renews the voice chooser.
 */
#include "VoiceCatalogueDialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <stdexcept>

#include "CatalogueSource.h"
#include "DownloadedFiles.h"
#include "InstalledVoices.h"
#include "SizeText.h"
#include "SpeechLib_TLB.h"
#include "Unit1.h"
#include "UserDialogs.h"
#include "VoiceCatalogueCommand.h"
#include "VoiceChooser.h"
#include "VoiceDownload.h"
#include "VoiceInstaller.h"

namespace Vexlora {

using namespace Catalogue;

namespace {

// These are column indices into table_, so their order must match the header labels in the
// constructor and the cells in fillTable, and their number must match the 8 columns given to the
// table.
enum Column { NameColumn, LanguageColumn, SpeakersColumn, DownloadColumn, DiskColumn, LicenceColumn, QualityColumn, StateColumn };

// Push buttons in a QDialog are auto-default unless told otherwise; without turning that off,
// pressing Enter in one of the address fields could click a button such as the download one.
QPushButton* button(const QString& text, const char* name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QLatin1String(name));
  b->setAutoDefault(false);
  return b;
}

}  // namespace

VoiceCatalogueDialog::VoiceCatalogueDialog(VoiceCatalogueCommand& command, TForm1& form)
    : QDialog(&form, Qt::Window), command_(command), form_(form), network_(new QNetworkAccessManager(this)) {
  setObjectName(QStringLiteral("VoiceCatalogue"));
  setWindowTitle(tr("下载自然语音"));
  setModal(false);
  // An open catalogue never keeps the program running after its window closed.
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(900, 460);

  languageFilter_ = new QComboBox(this);
  languageFilter_->setObjectName(QStringLiteral("LanguageFilter"));
  table_ = new QTableWidget(0, 8, this);
  table_->setObjectName(QStringLiteral("VoiceTable"));
  table_->setHorizontalHeaderLabels({tr("名称"), tr("语言"), tr("说话人"), tr("下载大小"),
                                     tr("占用空间"), tr("许可"), tr("说明"), tr("状态")});
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // selected() takes the first selected cell to stand for the whole choice, which holds only while
  // a single row can be selected.
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setSectionResizeMode(QualityColumn, QHeaderView::Stretch);
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("CatalogueMessage"));
  message_->setWordWrap(true);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  downloadButton_ = button(tr("下载"), "DownloadButton", this);
  pauseButton_ = button(tr("暂停"), "PauseButton", this);
  cancelButton_ = button(tr("取消下载"), "CancelDownloadButton", this);
  previewButton_ = button(tr("试听"), "PreviewButton", this);
  removeButton_ = button(tr("删除"), "RemoveButton", this);
  QPushButton* close = button(tr("关闭"), "CloseButton", this);

  mirrorEdit_ = new QLineEdit(this);
  mirrorEdit_->setObjectName(QStringLiteral("MirrorEdit"));
  mirrorEdit_->setPlaceholderText(tr("例如 https://mirror.example/gh（替换发布地址的协议和主机部分，先从这里下载）"));
  catalogueUrlEdit_ = new QLineEdit(this);
  catalogueUrlEdit_->setObjectName(QStringLiteral("CatalogueUrlEdit"));
  catalogueUrlEdit_->setPlaceholderText(tr("可选：从这个地址取得更新的语音目录（JSON）"));
  QPushButton* saveButton = button(tr("保存设置"), "SaveSettingsButton", this);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(tr("语言："), this));
  top->addWidget(languageFilter_);
  top->addStretch();
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {downloadButton_, pauseButton_, cancelButton_, previewButton_, removeButton_}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* settingsForm = new QFormLayout;
  settingsForm->addRow(tr("镜像地址："), mirrorEdit_);
  auto* urlRow = new QHBoxLayout;
  urlRow->addWidget(catalogueUrlEdit_);
  urlRow->addWidget(saveButton);
  settingsForm->addRow(tr("目录地址："), urlRow);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  // The stretch factor of 1 gives the table the spare height when the window grows.
  layout->addWidget(table_, 1);
  layout->addWidget(message_);
  layout->addLayout(buttons);
  layout->addLayout(settingsForm);

  connect(languageFilter_, &QComboBox::currentIndexChanged, this, &VoiceCatalogueDialog::fillTable);
  connect(table_, &QTableWidget::itemSelectionChanged, this, &VoiceCatalogueDialog::updateButtons);
  connect(downloadButton_, &QPushButton::clicked, this, &VoiceCatalogueDialog::downloadSelected);
  connect(pauseButton_, &QPushButton::clicked, this, &VoiceCatalogueDialog::pauseOrResumeSelected);
  connect(cancelButton_, &QPushButton::clicked, this, &VoiceCatalogueDialog::cancelSelected);
  // Preview, removal and saving run inside the form's error box because speakPreview and
  // saveSettings report problems by throwing, and an exception must not escape into Qt's event
  // loop.
  connect(previewButton_, &QPushButton::clicked, this, [this] { form_.errorBox().run([this] { previewSelected(); }); });
  connect(removeButton_, &QPushButton::clicked, this, [this] { form_.errorBox().run([this] { removeSelected(); }); });
  connect(saveButton, &QPushButton::clicked, this, [this] { form_.errorBox().run([this] { saveSettings(); }); });
  // Closing only hides the window, as WA_DeleteOnClose is not set here; the jobs in downloads_
  // carry on and their rows are still current when the window is shown again.
  connect(close, &QPushButton::clicked, this, &QDialog::close);

  // The order matters: fetching reads the update address from settings_ and compares against the
  // version of catalogue_, and both are filled by loading.
  loadCatalogue();
  fetchNewerCatalogue();
}

// The downloads go before the network manager they use (children are
// destroyed in the order they were made); their partial files stay for the
// next start.
VoiceCatalogueDialog::~VoiceCatalogueDialog() { qDeleteAll(downloads_); }

QString VoiceCatalogueDialog::voicesFolder() const {
  return QFile::decodeName(QByteArray::fromStdString(Engine::userVoicesFolder()));
}

void VoiceCatalogueDialog::showMessage(const QString& text) { message_->setText(text); }

void VoiceCatalogueDialog::loadCatalogue() {
  settings_ = CatalogueSettings::load();
  mirrorEdit_->setText(settings_.mirrorBase);
  catalogueUrlEdit_->setText(settings_.updateUrl);
  const LoadedCatalogue loaded = CatalogueSource::load(settings_);
  catalogue_ = loaded.catalogue;
  showMessage(loaded.warning);
  // Partial files of voices no longer listed, or that can no longer be resumed.
  DownloadedFiles::removeStale(voicesFolder(), catalogue_);

  // Language codes are gathered in the order they first appear, without repeats: voices with {zh,
  // en} and {en, de} give zh, en, de.
  QStringList codes;
  for (const CatalogueVoice& v : catalogue_.voices()) {
    for (const QString& code : v.languages) {
      if (!codes.contains(code)) codes << code;
    }
  }
  // Clearing and refilling the filter would emit currentIndexChanged and run fillTable on a
  // half-built list. With the signals blocked, fillTable has to be called by hand at the end.
  const QSignalBlocker quiet(languageFilter_);
  languageFilter_->clear();
  // The empty code stored with this item is what fillTable takes to mean no filtering.
  languageFilter_->addItem(tr("全部语言"), QString());
  for (const QString& code : codes) {
    // A throwaway voice with a single language is made just to get that language's display name
    // from languageNames().
    CatalogueVoice one;
    one.languages = {code};
    languageFilter_->addItem(one.languageNames(), code);
  }
  fillTable();
}

void VoiceCatalogueDialog::fetchNewerCatalogue() {
  // Nothing is fetched without an update address, nor when the settings name a catalogue file of
  // their own.
  if (settings_.updateUrl.isEmpty() || !settings_.catalogueFile.isEmpty()) return;
  QNetworkRequest request{QUrl(settings_.updateUrl)};
  request.setTransferTimeout(30000);
  QNetworkReply* reply = network_->get(request);
  // Passing this as the context drops the connection if the dialog is destroyed before the reply
  // finishes. The reply is released with deleteLater because it is still emitting its signal here.
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    reply->deleteLater();
    const QString host = reply->url().host();
    if (reply->error() != QNetworkReply::NoError) {
      return showMessage(tr("无法从 %1 取得更新的语音目录（%2），仍使用现有的目录。").arg(host, reply->errorString()));
    }
    try {
      // At most 4 << 20 = 4,194,304 bytes of the answer are read, whatever the server sends. The
      // table is rebuilt only when storeFetched returns true; if it throws, catalogue_ stays as it
      // was.
      if (CatalogueSource::storeFetched(reply->read(4 << 20), catalogue_.version())) loadCatalogue();
    } catch (const std::exception& e) {
      showMessage(tr("从 %1 取得的语音目录无法使用：%2。仍使用现有的目录。").arg(host, QString::fromUtf8(e.what())));
    }
  });
}

void VoiceCatalogueDialog::fillTable() {
  const QString code = languageFilter_->currentData().toString();
  // The selected id must be copied before the rows are cleared, since selected() reads it from the
  // table's own items. If the new filter hides that voice, select() finds no row and nothing is
  // selected again.
  const CatalogueVoice* before = selected();
  const QString keep = before ? before->id : QString();
  table_->setRowCount(0);
  for (const CatalogueVoice& v : catalogue_.voices()) {
    if (!code.isEmpty() && !v.languages.contains(code)) continue;
    const int row = table_->rowCount();
    table_->insertRow(row);
    // The last cell, the state, starts empty; updateRow fills it below, once the row's items are
    // in place for it to find.
    const QStringList cells{v.name, v.languageNames(), QString::number(v.speakers), SizeText::bytes(v.downloadBytes),
                            SizeText::bytes(v.installedBytes), v.licence, v.quality, QString()};
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      // Every cell carries the id, so selected() can use whichever item of the row comes first.
      item->setData(Qt::UserRole, v.id);
      if (c == NameColumn) item->setToolTip(v.id + (v.family.isEmpty() ? QString() : QStringLiteral("（%1）").arg(v.family)));
      table_->setItem(row, c, item);
    }
    updateRow(v.id);
  }
  table_->resizeColumnsToContents();
  if (!keep.isEmpty()) select(keep);
  updateButtons();
}

void VoiceCatalogueDialog::select(const QString& voiceId) {
  for (int row = 0; row < table_->rowCount(); ++row) {
    if (table_->item(row, NameColumn)->data(Qt::UserRole).toString() == voiceId) table_->selectRow(row);
  }
}

// Returns nullptr when no row is selected or the catalogue has no such id. loadCatalogue replaces
// catalogue_, so callbacks that run later capture the id and look the voice up again.
const CatalogueVoice* VoiceCatalogueDialog::selected() const {
  const QList<QTableWidgetItem*> items = table_->selectedItems();
  return items.isEmpty() ? nullptr : catalogue_.find(items.first()->data(Qt::UserRole).toString());
}

VoiceDownload* VoiceCatalogueDialog::download(const QString& voiceId) const { return downloads_.value(voiceId, nullptr); }

// A job's state comes before what is on disk; without a job, or in a state the switch does not
// name, the voices folder decides.
QString VoiceCatalogueDialog::stateText(const CatalogueVoice& voice) const {
  if (VoiceDownload* job = download(voice.id)) {
    // Multiplying before dividing keeps the whole-number percentage: 50 of 200 bytes gives 5000 /
    // 200 = 25, where dividing first would give 0. qMax avoids a division by zero when the total
    // is 0.
    const int percent = int(job->received() * 100 / qMax<qint64>(1, job->total()));
    switch (job->state()) {
      case VoiceDownload::State::Downloading: {
        QString text = tr("下载中 %1%").arg(percent);
        // Speed and time left are added only when known: a speed of 0 or a negative number of
        // seconds leaves that part out.
        if (job->bytesPerSecond() > 0) text += QLatin1Char(' ') + SizeText::speed(job->bytesPerSecond());
        if (job->secondsLeft() >= 0) text += QLatin1Char(' ') + SizeText::timeLeft(job->secondsLeft());
        return text;
      }
      case VoiceDownload::State::Paused: return tr("已暂停 %1%").arg(percent);
      case VoiceDownload::State::Installing: return tr("正在校验并安装…");
      case VoiceDownload::State::Failed: return tr("失败（%1%）").arg(percent);
      default: break;
    }
  }
  const InstalledVoices installed(voicesFolder());
  const VoiceState state = installed.state(voice);
  // A partial file with no job, for example from an earlier run of the program, reads as a paused
  // download.
  if (state == VoiceState::Partial) {
    return tr("已暂停 %1%").arg(installed.partialBytes(voice) * 100 / qMax<qint64>(1, voice.downloadBytes));
  }
  return InstalledVoices::stateText(state);
}

// Does nothing when the voice has left the catalogue or the language filter hides its row, so job
// signals may call it at any time.
void VoiceCatalogueDialog::updateRow(const QString& voiceId) {
  const CatalogueVoice* voice = catalogue_.find(voiceId);
  if (!voice) return;
  for (int row = 0; row < table_->rowCount(); ++row) {
    if (table_->item(row, NameColumn)->data(Qt::UserRole).toString() != voiceId) continue;
    if (QTableWidgetItem* item = table_->item(row, StateColumn)) item->setText(stateText(*voice));
  }
}

void VoiceCatalogueDialog::updateButtons() {
  const CatalogueVoice* voice = selected();
  VoiceDownload* job = voice ? download(voice->id) : nullptr;
  const VoiceState state = voice ? InstalledVoices(voicesFolder()).state(*voice) : VoiceState::NotInstalled;
  const bool running = job && (job->state() == VoiceDownload::State::Downloading || job->state() == VoiceDownload::State::Installing);
  // A failed job and a partial file without a job both count as paused, so the button offers to
  // continue them and they can also be cancelled.
  const bool paused = (job && (job->state() == VoiceDownload::State::Paused || job->state() == VoiceDownload::State::Failed)) ||
                      (!job && state == VoiceState::Partial);
  // A broken voice cannot be downloaded over; it has to be removed first, which the remove button
  // allows for that state.
  downloadButton_->setEnabled(voice && !running && !paused && state != VoiceState::Installed && state != VoiceState::Broken);
  pauseButton_->setEnabled(voice && ((job && job->state() == VoiceDownload::State::Downloading) || paused));
  pauseButton_->setText(paused ? tr("继续") : tr("暂停"));
  cancelButton_->setEnabled(voice && (running || paused));
  previewButton_->setEnabled(voice && state == VoiceState::Installed);
  removeButton_->setEnabled(voice && (state == VoiceState::Installed || state == VoiceState::Broken));
}

// Keeps at most one job per voice in downloads_. A paused or failed job found there is started
// again with its connections intact; otherwise a new one is made. The mirror is copied into the
// job's options at creation, so a mirror saved later applies only to jobs made after it.
void VoiceCatalogueDialog::downloadSelected() {
  const CatalogueVoice* voice = selected();
  if (!voice) return;
  VoiceDownload* job = download(voice->id);
  if (!job) {
    DownloadOptions options;
    options.mirrorBase = settings_.mirrorBase;
    job = new VoiceDownload(*voice, voicesFolder(), network_, options, this);
    downloads_.insert(voice->id, job);
    const QString id = voice->id;
    connect(job, &VoiceDownload::progressed, this, [this, id] { updateRow(id); });
    connect(job, &VoiceDownload::stateChanged, this, [this, id] {
      updateRow(id);
      updateButtons();
    });
    // A failed job stays in downloads_, so its row shows the failure and continuing starts the
    // same job again.
    connect(job, &VoiceDownload::failed, this, [this](const QString& message) {
      showMessage(message);
      form_.errorBox().show(message);
    });
    // The job leaves the map before the row is updated, so that stateText reads the installed
    // state from disk and not from the finished job. It is deleted later because it is still
    // emitting this signal.
    connect(job, &VoiceDownload::installed, this, [this, id, job] {
      downloads_.remove(id);
      job->deleteLater();
      const CatalogueVoice* v = catalogue_.find(id);
      showMessage(tr("“%1”已安装，并已选为朗读语音。").arg(v ? v->name : id));
      command_.voiceInstalled(id);
      updateRow(id);
      updateButtons();
    });
  }
  // The old message is cleared before starting, so that one raised during start() is not wiped.
  showMessage(QString());
  job->start();
}

void VoiceCatalogueDialog::pauseOrResumeSelected() {
  const CatalogueVoice* voice = selected();
  if (!voice) return;
  VoiceDownload* job = download(voice->id);
  if (job && job->state() == VoiceDownload::State::Downloading) {
    job->pause();
  } else {
    downloadSelected();  // resumes what is on disk, after a pause or a restart
  }
  updateButtons();
}

void VoiceCatalogueDialog::cancelSelected() {
  const CatalogueVoice* voice = selected();
  if (!voice) return;
  if (VoiceDownload* job = download(voice->id)) {
    job->cancel();
    // The job is dropped only if cancel() has already brought it to Cancelled; in another state it
    // stays in the map and the row goes on showing it.
    if (job->state() == VoiceDownload::State::Cancelled) {
      downloads_.remove(voice->id);
      job->deleteLater();
    }
  } else {
    // Without a job there can still be partial files from an earlier run, and these are deleted
    // directly.
    DownloadedFiles(voicesFolder(), voice->id).remove();
  }
  showMessage(QString());
  updateRow(voice->id);
  updateButtons();
}

void VoiceCatalogueDialog::previewSelected() {
  const CatalogueVoice* voice = selected();
  if (!voice) return;
  // A voice of its own, so a preview neither changes nor interrupts the
  // window's reading; made anew so it lists what was installed since. It
  // speaks once its engine has named the voices.
  preview_ = std::make_unique<TSpVoice>();
  connect(preview_.get(), &TSpVoice::errorOccurred, this,
          [this](TSpVoice::ErrorReason, const QString& message) { showMessage(message); });
  // The new preview voice is itself the owner of the callback, so pressing preview again destroys
  // the old voice and its pending callback with it. The id, name and language are captured by
  // value because the catalogue may be replaced before the engine answers.
  VoiceChooser::whenVoicesKnown(*preview_, preview_.get(), [this, id = voice->id, name = voice->name,
                                                            chinese = voice->languages.contains(QStringLiteral("zh"))] {
    form_.errorBox().run([&] { speakPreview(id, name, chinese); });
  });
}

void VoiceCatalogueDialog::speakPreview(const QString& voiceId, const QString& name, bool chinese) {
  const ISpeechObjectTokens voices = preview_->GetVoices();
  // The closing colon makes the match exact: the prefix for a folder "abc" does not match a voice
  // in "abcd". The first speaker listed for the folder is the one heard.
  const QString prefix = QStringLiteral("neural:") + voiceId + QLatin1Char(':');
  for (int i = 0; i < voices.Count(); ++i) {
    if (!voices.Item(i).Id().startsWith(prefix)) continue;
    preview_->setVoice(voices.Item(i));
    preview_->Speak(chinese ? tr("你好！这是“%1”的试听：春天来了，窗外的小鸟在唱歌。").arg(name)
                            : tr("Hello! This is how this voice sounds when it reads to you."),
                    SVSFlagsAsync);
    return;
  }
  throw std::runtime_error(tr("语音“%1”已安装，但引擎没有列出它（模型可能无法加载）").arg(name).toStdString());
}

void VoiceCatalogueDialog::removeSelected() {
  const CatalogueVoice* voice = selected();
  if (!voice) return;
  const InstalledVoices installed(voicesFolder());
  const int answer = form_.dialogs().question(
      this, tr("删除语音“%1”？删除后需要重新下载才能再用。").arg(voice->name), {tr("删除"), tr("取消")});
  // The answer is the index of the button in the list above: 0 is delete, and anything else leaves
  // the voice alone.
  if (answer != 0) return;
  // The chosen voice is about to go: what reads with it stops first.
  if (command_.isChosen(voice->id)) form_.SpeedButton7Click();
  // A preview may be speaking with this very voice, so it is ended before the voice's files are
  // removed.
  preview_.reset();
  const QString id = voice->id;
  const qint64 freed = installed.remove(*voice);
  showMessage(tr("已删除“%1”，释放了 %2。").arg(voice->name, SizeText::bytes(freed)));
  command_.voiceRemoved(id);
  updateRow(id);
  updateButtons();
}

void VoiceCatalogueDialog::saveSettings() {
  // Edits go into a copy, and settings_ changes only after the check and the save have gone
  // through; a rejected value leaves the settings in use untouched.
  CatalogueSettings edited = settings_;
  edited.mirrorBase = mirrorEdit_->text().trimmed();
  edited.updateUrl = catalogueUrlEdit_->text().trimmed();
  if (const QString problem = edited.problem(); !problem.isEmpty()) throw std::runtime_error(problem.toStdString());
  edited.save();
  settings_ = edited;
  showMessage(tr("设置已保存。"));
  // Fetches at once so that a newly entered catalogue address takes effect without restarting the
  // program.
  fetchNewerCatalogue();
}

}  // namespace Vexlora
