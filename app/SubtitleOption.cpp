/*
 * Keeps the chosen subtitle format in step with a group of checkable menu items and applies it
 * around an export. Before rendering, confirmFor settles which format to write, asking about files
 * already there; after rendering, writeBeside takes that format as an argument, so a choice
 * changed meanwhile doesn't affect it.
 */
#include "SubtitleOption.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <stdexcept>

#include <QWidget>
#include "UserDialogs.h"

namespace Vexlora {

namespace {
constexpr SubtitleFiles::Format kChoices[] = {SubtitleFiles::None, SubtitleFiles::Lrc, SubtitleFiles::Srt,
                                              SubtitleFiles::Both};
}

QString SubtitleOption::label(Format format) {
  switch (format) {
    case SubtitleFiles::Lrc: return tr("LRC 歌词字幕（.lrc）");
    case SubtitleFiles::Srt: return tr("SRT 字幕（.srt）");
    case SubtitleFiles::Both: return tr("LRC 和 SRT");
    case SubtitleFiles::None: break;
  }
  return tr("不导出字幕");
}

SubtitleOption::SubtitleOption(QMenu& menu, UserDialogs& dialogs, QWidget& window)
    : QObject(&window), dialogs_(dialogs), window_(window), menu_(&menu) {
  group_ = new QActionGroup(menu_);
  for (const Format format : kChoices) {
    QAction* item = menu_->addAction(label(format));
    item->setObjectName(QStringLiteral("Subtitles_") + SubtitleFiles::name(format));
    item->setCheckable(true);
    item->setData(int(format));
    group_->addAction(item);
    if (format == SubtitleFiles::None) menu_->addSeparator();
  }
  // triggered fires for the person's clicks but not for setChecked(), so setFormat() can tick
  // items without emitting chosen.
  connect(group_, &QActionGroup::triggered, this, [this](QAction* item) { choose(Format(item->data().toInt())); });
  setFormat(SubtitleFiles::None);
}

void SubtitleOption::setFormat(Format format) {
  format_ = format;
  for (QAction* item : group_->actions()) item->setChecked(item->data().toInt() == int(format));
}

void SubtitleOption::choose(Format format) {
  setFormat(format);
  emit chosen(format);
}

std::optional<SubtitleOption::Format> SubtitleOption::confirmFor(const QString& audioFile) {
  const QStringList files = SubtitleFiles::beside(audioFile, format_);
  QStringList taken;
  for (const QString& file : files)
    if (QFileInfo::exists(file)) taken << QFileInfo(file).fileName();
  // Only existing files raise the question: answer 0 goes on with the format, 1 exports without
  // subtitles, anything else cancels the export.
  if (!taken.isEmpty()) {
    // The joiner carries the inner quotes: a.lrc and a.srt become “a.lrc”和“a.srt” inside the
    // template's outer pair. Filling all places in one arg() call keeps a "%2" in a file name from
    // being replaced.
    const QString question = tr("“%1”旁边已有字幕文件“%2”。\n%3")
                                 .arg(QFileInfo(audioFile).fileName(), taken.join(tr("”和“")),
                                      taken.size() > 1 ? tr("要替换它们吗？") : tr("要替换它吗？"));
    const int answer = dialogs_.question(
        &window_, question, {tr("替换"), tr("不写字幕"), tr("取消")});
    if (answer == 1) return SubtitleFiles::None;
    if (answer != 0) return std::nullopt;
  }
  // Checked even after 替换 was chosen, since agreeing to replace a file doesn't make it writable.
  if (const QString refusal = SubtitleFiles::refusal(files); !refusal.isEmpty())
    throw std::runtime_error(refusal.toStdString());
  return format_;
}

QStringList SubtitleOption::writeBeside(const QString& audioFile, Format format, const QString& text,
                                        const WordTimeline& timeline, const SoundFileTags& tags) {
  if (format == SubtitleFiles::None) return {};
  QStringList written;
  try {
    written = SubtitleFiles::write(audioFile, format, text, timeline, {tags.title, tags.artist, tags.album});
  } catch (const std::exception& e) {
    // Rethrown with the sound file's path in front, so a subtitle failure isn't taken for a failed
    // export.
    throw std::runtime_error(tr("声音文件“%1”已经保存，但字幕没有保存好。\n%2")
                                 .arg(QDir::toNativeSeparators(audioFile), QString::fromUtf8(e.what()))
                                 .toStdString());
  }
  for (QString& file : written) file = QFileInfo(file).fileName();
  return written;
}

}  // namespace Vexlora
