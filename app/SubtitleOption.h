// The choice of subtitles written with every export (文本转WAV and
// 按章节导出…): none, LRC, SRT or both, beside each sound file. Shown as the
// submenu 导出字幕 of the 朗读 menu, right after the export commands, and in
// the chapter export's own dialog; remembered with the other settings.
#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "SoundFileType.h"
#include "SubtitleFiles.h"

class QAction;
class QActionGroup;
class QMenu;
class QWidget;

namespace Vexlora {

class UserDialogs;

class SubtitleOption : public QObject {
  Q_OBJECT
 public:
  using Format = SubtitleFiles::Format;

  // Fills `menu` (朗读 › 导出字幕) with the choices; asks through `dialogs`
  // over `window`.
  SubtitleOption(QMenu& menu, UserDialogs& dialogs, QWidget& window);

  Format format() const { return format_; }
  // Shows `format` as chosen, without telling anyone (settings restored).
  void setFormat(Format format);
  // The person chose `format` (in the menu or a dialog): shown and reported.
  void choose(Format format);
  QMenu* menu() const { return menu_; }

  // The label of each choice, for menus and dialogs.
  static QString label(Format format);

  // The subtitles to write with an export to `audioFile`: the format chosen,
  // after asking before an existing subtitle file there is replaced
  // (替换, 不写字幕, 取消). Nothing when the person cancels the export.
  // Throws before anything is rendered when a subtitle file could never be
  // written there (a folder or a read-only file of that name).
  std::optional<Format> confirmFor(const QString& audioFile);

  // Writes the subtitles of an export that has completed `audioFile`:
  // `text` as it was spoken, timed by what its file stream recorded, with
  // the sound file's tags; returns the files' names (without folder).
  // Throws with a message that says the sound file itself was saved.
  static QStringList writeBeside(const QString& audioFile, Format format, const QString& text,
                                 const WordTimeline& timeline, const SoundFileTags& tags);

 signals:
  void chosen(Vexlora::SubtitleFiles::Format format);

 private:
  UserDialogs& dialogs_;
  QWidget& window_;
  QMenu* menu_ = nullptr;
  QActionGroup* group_ = nullptr;
  Format format_ = SubtitleFiles::None;
};

}  // namespace Vexlora
