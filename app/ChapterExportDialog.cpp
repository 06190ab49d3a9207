/*
 * Builds the dialog around the chapters it is given: a numbered list when there are some,
 * otherwise a tick box for exporting the whole text. The caller's proposals fill the fields, and
 * edits to the folder or the tick box decide whether the export button is enabled. It writes no
 * files and does not check that the folder exists. The answers are read straight from the widgets,
 * so the caller must ask for them while the dialog object still lives.
 */
#include "ChapterExportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppTitle.h"
#include "ChapterFiles.h"
#include "SoundFileType.h"
#include "SubtitleOption.h"

namespace Vexlora {

ChapterExportDialog::ChapterExportDialog(const std::vector<Chapter>& chapters, const QString& folder, int typeIndex,
                                         SubtitleFiles::Format subtitles, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(applicationTitle() + tr(" - 按章节导出"));
  auto* layout = new QVBoxLayout(this);
  if (chapters.empty()) {
    layout->addWidget(new QLabel(tr("文中没有找到章节标题（如“第一章”“序章”“Chapter 1”）。"), this));
    // Created in this branch alone; elsewhere a null wholeText_ means that chapters were found.
    wholeText_ = new QCheckBox(tr("把全文作为一章导出"), this);
    wholeText_->setObjectName(QStringLiteral("wholeText"));
    layout->addWidget(wholeText_);
  } else {
    layout->addWidget(new QLabel(tr("找到 %1 个章节，每章导出为一个文件：").arg(chapters.size()), this));
    auto* list = new QListWidget(this);
    list->setObjectName(QStringLiteral("chapters"));
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setUniformItemSizes(true);  // a book may have thousands
    for (std::size_t i = 0; i < chapters.size(); ++i)
      list->addItem(ChapterFiles::number(int(i) + 1, int(chapters.size())) + QStringLiteral("  ") + chapters[i].title);
    layout->addWidget(list);
  }

  auto* form = new QFormLayout;
  auto* folderRow = new QHBoxLayout;
  folder_ = new QLineEdit(folder, this);
  folder_->setObjectName(QStringLiteral("folder"));
  auto* browse = new QPushButton(tr("浏览…"), this);
  folderRow->addWidget(folder_);
  folderRow->addWidget(browse);
  form->addRow(tr("文件夹："), folderRow);
  type_ = new QComboBox(this);
  type_->setObjectName(QStringLiteral("type"));
  for (const SoundFileType& type : SoundFileType::all()) type_->addItem(type.label());
  // The items were added in the order of SoundFileType::all(), so the combo box index is also the
  // index into that list.
  type_->setCurrentIndex(typeIndex);
  form->addRow(tr("文件类型："), type_);
  subtitles_ = new QComboBox(this);
  subtitles_->setObjectName(QStringLiteral("subtitles"));
  subtitles_->setToolTip(tr("每章的声音文件旁边写一个同名的字幕文件，按朗读时间对齐"));
  for (const SubtitleFiles::Format format : {SubtitleFiles::None, SubtitleFiles::Lrc, SubtitleFiles::Srt, SubtitleFiles::Both}) {
    // The format travels as the item's data and subtitles() casts it back, so the order shown here
    // need not follow the enum's values.
    subtitles_->addItem(SubtitleOption::label(format), int(format));
    // The item just added is the last one: after the second, count() is 2 and its index 1.
    if (format == subtitles) subtitles_->setCurrentIndex(subtitles_->count() - 1);
  }
  form->addRow(tr("字幕："), subtitles_);
  layout->addLayout(form);

  auto* buttons = new QDialogButtonBox(this);
  export_ = buttons->addButton(tr("导出"), QDialogButtonBox::AcceptRole);
  buttons->addButton(tr("取消"), QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);

  connect(browse, &QPushButton::clicked, this, &ChapterExportDialog::chooseFolder);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(folder_, &QLineEdit::textChanged, this, &ChapterExportDialog::updateExportButton);
  if (wholeText_) connect(wholeText_, &QCheckBox::toggled, this, &ChapterExportDialog::updateExportButton);
  // The fields were filled before the signals were connected, so the first state has to be set by
  // hand. It needs export_, which is why it comes after the buttons. With no chapters the box
  // starts unticked and the button disabled.
  updateExportButton();
  resize(480, 420);
}

// Trimmed, so a field holding nothing but spaces counts as empty and keeps the export button
// disabled.
QString ChapterExportDialog::folder() const { return folder_->text().trimmed(); }

int ChapterExportDialog::typeIndex() const { return type_->currentIndex(); }

SubtitleFiles::Format ChapterExportDialog::subtitles() const {
  return SubtitleFiles::Format(subtitles_->currentData().toInt());
}

// False as well when chapters are listed, since there is no box then.
bool ChapterExportDialog::wholeTextAsOne() const { return wholeText_ && wholeText_->isChecked(); }

void ChapterExportDialog::chooseFolder() {
  const QString chosen = QFileDialog::getExistingDirectory(this, tr("选择存放章节文件的文件夹"), folder());
  // An empty result means the chooser was cancelled, and the typed folder stays. Otherwise
  // setText() triggers textChanged, which updates the export button.
  if (!chosen.isEmpty()) folder_->setText(chosen);
}

// A folder is needed in either case; the tick counts just where the box exists. A folder with the
// box unticked leaves the button disabled, as run() would have nothing to export.
void ChapterExportDialog::updateExportButton() {
  export_->setEnabled(!folder().isEmpty() && (!wholeText_ || wholeText_->isChecked()));
}

}  // namespace Vexlora
