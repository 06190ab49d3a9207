/*
 * Turns the text into one sound file per chapter, with subtitle files if wanted, and a playlist.
 * run() settles the questions first (dialog, missing folder, files to replace), then hands the
 * chapters one by one to the window's sound file export, and writes the playlist after the last.
 * Failures are thrown as exceptions with a text for the user, while a refused question just ends
 * the command. The folder and type chosen stay in the object as the next proposal.
 */
#include "ChapterExportCommand.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>
#include <QStandardPaths>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "ChapterExportDialog.h"
#include "ChapterFiles.h"
#include "ChapterFinder.h"
#include "book/BookChapterRanges.h"
#include "ExportProgressDialog.h"
#include "ExportTags.h"
#include "ReadingSession.h"
#include "SoundFileType.h"
#include "SpeechLib_TLB.h"
#include "SoundFileExport.h"
#include "SubtitleOption.h"
#include "SystemErrorText.h"
#include "Unit1.h"
#include "UserDialogs.h"

namespace Vexlora {

namespace {

// Empty when there is no session or the text is not a file; run() then titles a single chapter 全文
// instead.
QString bookName(const TForm1& form) {
  const QString file = form.session() ? form.session()->currentFile() : QString();
  return file.isEmpty() ? QString() : QFileInfo(file).completeBaseName();
}

// The first time: the folder of the book's file, else the user's music
// folder, else the home folder.
QString proposedFolder(const TForm1& form) {
  const QString file = form.session() ? form.session()->currentFile() : QString();
  if (!file.isEmpty()) return QFileInfo(file).absolutePath();
  const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  // The system can name a music folder that does not exist, hence the check that it is there.
  return !music.isEmpty() && QFileInfo(music).isDir() ? music : QDir::homePath();
}

}  // namespace

// Empty for an index outside the list, such as the -1 of a combo box with nothing selected.
QString ChapterExportCommand::typeExtension() const {
  const auto& types = SoundFileType::all();
  return typeIndex_ >= 0 && std::size_t(typeIndex_) < types.size() ? types[std::size_t(typeIndex_)].extension() : QString();
}

// The type is looked up by its extension, so a stored choice does not depend on the order of the
// list. With no match typeIndex_ keeps its value. The folder is taken unchecked; folderReady()
// looks at it when the command runs.
void ChapterExportCommand::restore(const QString& folder, const QString& typeExtension) {
  folder_ = folder;
  const auto& types = SoundFileType::all();
  for (std::size_t i = 0; i < types.size(); ++i)
    if (types[i].extension() == typeExtension) typeIndex_ = int(i);
}

bool ChapterExportCommand::folderReady() const {
  const QFileInfo info(folder_);
  if (info.isDir()) return true;
  if (info.exists()) throw std::runtime_error(tr("“%1”不是文件夹").arg(folder_).toStdString());
  const QString question =
      tr("文件夹“%1”不存在。\n要建立它吗？").arg(QDir::toNativeSeparators(folder_));
  // The answer is the index of the button, so anything but 0 (建立) counts as a refusal.
  if (form_.dialogs().question(&form_, question, {tr("建立"), tr("取消")}) != 0) return false;
  // With the folders above it, as a file manager's new folder would not:
  // the person typed the whole path.
  std::error_code failed;
  // The overload with an error code reports a failure instead of throwing, which lets the message
  // below name the folder and the system's reason.
  std::filesystem::create_directories(QFile::encodeName(folder_).toStdString(), failed);
  if (failed) {
    throw std::runtime_error(
        tr("无法建立文件夹“%1”：%2").arg(folder_, systemErrorText(failed.value())).toStdString());
  }
  return true;
}

ChapterExportCommand::ChapterExportCommand(TForm1& form, QAction& item) : QObject(&form), form_(form) {
  connect(&item, &QAction::triggered, this, [this] { form_.errorBox().run([this] { run(); }); });
}

void ChapterExportCommand::run() {
  if (!form_.SpVoice1) return;
  // Taken once: the chapter positions below index into this copy, and the exported pieces are cut
  // from it.
  const QString text = form_.memoText();
  const QString book = bookName(form_);
  // A book brings its own table of contents; plain text has its headings found.
  const BookChapters ownChapters = form_.bookChapters();
  std::vector<Chapter> chapters =
      ownChapters.isEmpty() ? ChapterFinder::find(text) : BookChapterRanges::of(ownChapters, text);

  SubtitleOption& subtitleOption = *form_.subtitleOption();
  if (folder_.isEmpty()) folder_ = proposedFolder(form_);
  ChapterExportDialog dialog(chapters, folder_, typeIndex_, subtitleOption.format(), &form_);
  if (dialog.exec() != QDialog::Accepted) return;
  // Stored before the questions that follow, so the choice is proposed again even if the person
  // then declines to create the folder or replace files.
  folder_ = dialog.folder();
  typeIndex_ = dialog.typeIndex();
  emit chosen();
  // One choice for both exports: what is chosen here is what 导出字幕 shows.
  const SubtitleFiles::Format subtitles = dialog.subtitles();
  if (subtitles != subtitleOption.format()) subtitleOption.choose(subtitles);
  // Without headings the list gets a single chapter from 0 over the full length, so the loop below
  // needs no special case. An unticked box ends the command.
  if (chapters.empty()) {
    if (!dialog.wholeTextAsOne()) return;
    chapters.push_back({book.isEmpty() ? tr("全文") : book, 0, text.size()});
  }
  const SoundFileType& type = SoundFileType::all().at(std::size_t(typeIndex_ < 0 ? 0 : typeIndex_));
  if (!folderReady()) return;
  const QDir folder(folder_);

  // Nothing is replaced without the person's word.
  const std::vector<QString> names = ChapterFiles::fileNames(chapters, type.extension());
  const QString playlist = folder.filePath(ChapterFiles::playlistName(book));
  QStringList taken;
  QStringList subtitleFiles;
  // Collects the sound and subtitle files that already exist, for one question covering them all.
  // subtitleFiles holds every planned subtitle path, existing or not, for the refusal check
  // further down.
  for (const QString& name : names) {
    if (QFileInfo::exists(folder.filePath(name))) taken << name;
    for (const QString& file : SubtitleFiles::beside(folder.filePath(name), subtitles)) {
      subtitleFiles << file;
      if (QFileInfo::exists(file)) taken << QFileInfo(file).fileName();
    }
  }
  if (QFileInfo::exists(playlist)) taken << QFileInfo(playlist).fileName();
  if (!taken.isEmpty()) {
    const QString question = tr("文件夹“%1”里已有 %2 个同名文件，例如“%3”。\n要替换它们吗？")
                                 .arg(QDir::toNativeSeparators(folder_))
                                 .arg(taken.size())
                                 .arg(taken.first());
    if (form_.dialogs().question(&form_, question, {tr("替换"), tr("取消")}) != 0) return;
  }
  // Found out before hours of rendering, not after.
  if (const QString refusal = SubtitleFiles::refusal(subtitleFiles); !refusal.isEmpty())
    throw std::runtime_error(refusal.toStdString());

  // At least 1, as it is the divisor of the percentage.
  const qsizetype total = std::max<qsizetype>(1, text.size());
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    // The share of the text that lies before this chapter, multiplied before dividing so that
    // whole-number division keeps it: a start of 30000 in 120000 characters gives 25.
    const int overall = int(100 * chapters[i].start / total);
    const QString label = tr("第 %1/%2 章（全书 %3%）\n%4")
                              .arg(i + 1)
                              .arg(chapters.size())
                              .arg(overall)
                              .arg(QDir::toNativeSeparators(folder.filePath(names[i])));
    const SoundFileExport::Target target{folder.filePath(names[i]), form_.selectedFormatCode(),
                                         exportTags(form_, chapters[i].title, int(i) + 1), subtitles, label};
    const auto outcome =
        form_.soundFileExport()
            .run(text.mid(chapters[i].start, chapters[i].length), target, text.left(chapters[i].start))
            .outcome;
    // Ends without a message, unlike the other unfinished outcomes.
    if (outcome == ExportProgressDialog::Outcome::VoiceReleased) return;
    if (outcome != ExportProgressDialog::Outcome::Rendered) {
      // i counts from 0 and so equals the number of chapters already finished: stopping in the
      // fourth (i = 3) reports the first 3 as saved. The playlist is not written in this case.
      form_.dialogs().message(&form_, i == 0 ? tr("已取消，没有保存任何章节。")
                                             : tr("已取消。前 %1 章已经保存在“%2”。")
                                                   .arg(i)
                                                   .arg(QDir::toNativeSeparators(folder_)));
      return;
    }
  }
  QSaveFile list(playlist);  // written beside and renamed, as the sound files
  // The steps stop at the first that fails, and a playlist already there is replaced only by a
  // successful commit().
  if (!list.open(QIODevice::WriteOnly) || list.write(ChapterFiles::playlist(chapters, names)) < 0 || !list.commit())
    throw std::runtime_error(tr("无法保存播放列表“%1”：%2").arg(playlist, list.errorString()).toStdString());
  // Folder and playlist name go in with one arg() call, so a "%3" inside the folder's name is not
  // taken for a placeholder.
  QString done = tr("已把 %1 个章节转换为声音文件，并存放在“%2”，播放列表是“%3”。")
                     .arg(chapters.size())
                     .arg(QDir::toNativeSeparators(folder_), QFileInfo(playlist).fileName());
  if (subtitles != SubtitleFiles::None)
    done += tr("\n每章的声音文件旁边都有同名的字幕文件（%1）。")
                .arg(subtitles == SubtitleFiles::Both ? tr(".lrc、.srt")
                                                      : u'.' + SubtitleFiles::name(subtitles));
  form_.dialogs().message(&form_, done);
}

}  // namespace Vexlora
