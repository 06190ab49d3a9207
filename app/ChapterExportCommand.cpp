#include "ChapterExportCommand.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>
#include <QSlider>
#include <QStandardPaths>
#include <stdexcept>

#include "ChapterExportDialog.h"
#include "ChapterFiles.h"
#include "ChapterFinder.h"
#include "book/BookChapterRanges.h"
#include "ExportProgressDialog.h"
#include "ExportTags.h"
#include "MenuPlacement.h"
#include "ReadingSession.h"
#include "SoundFileType.h"
#include "SpeechLib_TLB.h"
#include "SubtitleOption.h"
#include "VoiceChooser.h"
#include "Unit1.h"
#include "UserDialogs.h"

namespace Vexlora {

namespace {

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
  return !music.isEmpty() && QFileInfo(music).isDir() ? music : QDir::homePath();
}

// Renders `text` into `fileName` as 文本转WAV does, through the window's file
// stream. Not Rendered: the file is dropped; VoiceReleased: the window is
// going away and its voice must not be used again.
ExportProgressDialog::Outcome exportOne(TForm1& form, const QString& fileName, const QString& text,
                                        const SoundFileTags& tags, SubtitleFiles::Format subtitles,
                                        const QString& progressLabel) {
  TSpVoice* speech = form.SpVoice1.get();
  TSpFileStream& stream = *form.SpFileStream1;
  const int quality = form.ComboBox2->currentIndex();
  stream.Format().setType(form.FormatTypes.at(quality < 0 ? 0 : std::size_t(quality)));
  stream.Tags() = tags;
  stream.setKeepWordTimes(subtitles != SubtitleFiles::None);
  stream.Open(fileName, SSFMCreateForWrite, false);
  const auto restoreOutput = [&] {
    if (stream.isOpen()) stream.Discard();
    if (speech) speech->setAudioOutputStream(nullptr);
  };
  auto outcome = ExportProgressDialog::Outcome::Cancelled;
  try {
    speech->setAllowAudioOutputFormatChangesOnNextSet(false);
    speech->setAudioOutputStream(&stream);
    // Before the engine has named the voices its first one reads.
    const ISpeechObjectTokens voices = speech->GetVoices(QString(), QString());
    if (voices.Count() > 0) speech->setVoice(voices.Item(VoiceChooser::chosenVoice(form.ComboBox1, voices.Count())));
    speech->setRate(form.TrackBar1->value() - 10);
    speech->setVolume(form.TrackBar2->value());
    const int request = speech->Speak(text, SVSFlagsAsync);
    outcome = ExportProgressDialog::run(*speech, request, progressLabel, &form);
    switch (outcome) {
      case ExportProgressDialog::Outcome::Rendered: stream.Close(); break;
      case ExportProgressDialog::Outcome::Cancelled: speech->Speak(QString(), SVSFPurgeBeforeSpeak); break;
      case ExportProgressDialog::Outcome::VoiceReleased: speech = nullptr; break;
    }
  } catch (...) {
    restoreOutput();
    throw;
  }
  restoreOutput();
  // A chapter's subtitles come with its sound file, only when that is complete.
  if (outcome == ExportProgressDialog::Outcome::Rendered)
    SubtitleOption::writeBeside(fileName, subtitles, text, stream.wordTimeline(), tags);
  return outcome;
}

}  // namespace

ChapterExportCommand::ChapterExportCommand(TForm1& form) : QObject(&form), form_(form) {
  item_ = new QAction(QStringLiteral("按章节导出…"), form.N6);
  item_->setObjectName(QStringLiteral("ChapterExportItem"));
  item_->setStatusTip(QStringLiteral("每章导出为一个声音文件，并写一个播放列表"));
  MenuPlacement::insertAfter(*form.N6, form.MP31, item_);
  connect(item_, &QAction::triggered, &form, [this] { form_.errorBox().run([this] { run(); }); });
}

void ChapterExportCommand::run() {
  if (!form_.SpVoice1) return;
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
  folder_ = dialog.folder();
  typeIndex_ = dialog.typeIndex();
  // One choice for both exports: what is chosen here is what 导出字幕 shows.
  const SubtitleFiles::Format subtitles = dialog.subtitles();
  if (subtitles != subtitleOption.format()) subtitleOption.choose(subtitles);
  if (chapters.empty()) {
    if (!dialog.wholeTextAsOne()) return;
    chapters.push_back({book.isEmpty() ? QStringLiteral("全文") : book, 0, text.size()});
  }
  const SoundFileType& type = SoundFileType::all().at(std::size_t(typeIndex_ < 0 ? 0 : typeIndex_));
  const QDir folder(folder_);
  if (!QFileInfo(folder_).isDir())
    throw std::runtime_error(QStringLiteral("文件夹“%1”不存在").arg(folder_).toStdString());

  // Nothing is replaced without the person's word.
  const std::vector<QString> names = ChapterFiles::fileNames(chapters, type.extension());
  const QString playlist = folder.filePath(ChapterFiles::playlistName(book));
  QStringList taken;
  QStringList subtitleFiles;
  for (const QString& name : names) {
    if (QFileInfo::exists(folder.filePath(name))) taken << name;
    for (const QString& file : SubtitleFiles::beside(folder.filePath(name), subtitles)) {
      subtitleFiles << file;
      if (QFileInfo::exists(file)) taken << QFileInfo(file).fileName();
    }
  }
  if (QFileInfo::exists(playlist)) taken << QFileInfo(playlist).fileName();
  if (!taken.isEmpty()) {
    const QString question = QStringLiteral("文件夹“%1”里已有 %2 个同名文件，例如“%3”。\n要替换它们吗？")
                                 .arg(QDir::toNativeSeparators(folder_))
                                 .arg(taken.size())
                                 .arg(taken.first());
    if (form_.dialogs().question(&form_, question, {QStringLiteral("替换"), QStringLiteral("取消")}) != 0) return;
  }
  // Found out before hours of rendering, not after.
  if (const QString refusal = SubtitleFiles::refusal(subtitleFiles); !refusal.isEmpty())
    throw std::runtime_error(refusal.toStdString());

  const qsizetype total = std::max<qsizetype>(1, text.size());
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    const int overall = int(100 * chapters[i].start / total);
    const QString label = QStringLiteral("第 %1/%2 章（全书 %3%）\n%4")
                              .arg(i + 1)
                              .arg(chapters.size())
                              .arg(overall)
                              .arg(QDir::toNativeSeparators(folder.filePath(names[i])));
    const SoundFileTags tags = exportTags(form_, chapters[i].title, int(i) + 1);
    const auto outcome = exportOne(form_, folder.filePath(names[i]), text.mid(chapters[i].start, chapters[i].length),
                                   tags, subtitles, label);
    if (outcome == ExportProgressDialog::Outcome::VoiceReleased) return;
    if (outcome != ExportProgressDialog::Outcome::Rendered) {
      form_.dialogs().message(&form_, i == 0 ? QStringLiteral("已取消，没有保存任何章节。")
                                             : QStringLiteral("已取消。前 %1 章已经保存在“%2”。")
                                                   .arg(i)
                                                   .arg(QDir::toNativeSeparators(folder_)));
      return;
    }
  }
  QSaveFile list(playlist);  // written beside and renamed, as the sound files
  if (!list.open(QIODevice::WriteOnly) || list.write(ChapterFiles::playlist(chapters, names)) < 0 || !list.commit())
    throw std::runtime_error(QStringLiteral("无法保存播放列表“%1”：%2").arg(playlist, list.errorString()).toStdString());
  QString done = QStringLiteral("已把 %1 个章节转换为声音文件，并存放在“%2”，播放列表是“%3”。")
                     .arg(chapters.size())
                     .arg(QDir::toNativeSeparators(folder_), QFileInfo(playlist).fileName());
  if (subtitles != SubtitleFiles::None)
    done += QStringLiteral("\n每章的声音文件旁边都有同名的字幕文件（%1）。")
                .arg(subtitles == SubtitleFiles::Both ? QStringLiteral(".lrc、.srt")
                                                      : u'.' + SubtitleFiles::name(subtitles));
  form_.dialogs().message(&form_, done);
}

}  // namespace Vexlora
