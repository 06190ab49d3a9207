// What the program remembers between runs: the voice (by its token id), the
// rate, volume and output-quality positions, the subtitles written with
// exports, the window's geometry, the text's font size, the 目录 panel's
// width, the theme, the file
// open at the end and the recent files with the place reached in each.
//
// Kept in an INI file in the XDG config folder. A file that cannot be read,
// does not parse, or was written by a newer version of the program is
// ignored: every value keeps its default, and a newer version's file is
// never overwritten.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <optional>

#include "Bookmark.h"
#include "RecentFiles.h"
#include "SubtitleFiles.h"

namespace Vexlora {

class UserSettings {
  Q_DECLARE_TR_FUNCTIONS(UserSettings)

 public:
  static constexpr int kVersion = 1;
  // A settings file larger than this is not one this program wrote (ten
  // recent paths and a few numbers take a few kilobytes): it is not read.
  static constexpr qint64 kMaximumBytes = 1024 * 1024;

  // $XDG_CONFIG_HOME/vexlora/vexlora.conf (~/.config when unset).
  static QString defaultFile();

  // Never throws: what cannot be used is left at its default. Only a
  // regular file of at most kMaximumBytes is read; anything else (a FIFO, a
  // device, a folder) is not even opened.
  static UserSettings load(const QString& file);
  // Writes every value to a new file and renames it over `file` (over the
  // file a symbolic link leads to, so the link stays). Throws
  // std::runtime_error with a message for the user, naming the system's
  // reason, when that fails. Does nothing for settings loaded from a newer
  // version's file.
  void save(const QString& file) const;

  enum class Origin { Missing, Loaded, Unreadable, Corrupt, Newer };
  Origin origin = Origin::Missing;

  std::optional<QString> voiceId;
  std::optional<int> rate;     // rate slider position, 0..20
  std::optional<int> volume;   // volume slider position, 0..100
  std::optional<int> quality;  // output-quality index, 0..9
  std::optional<SubtitleFiles::Format> subtitles;  // written beside exported sound files
  QString chapterFolder;       // where 按章节导出 wrote last; empty: not yet
  QString chapterType;         // the extension of its sound files ("mp3"); empty: not yet
  QByteArray geometry;         // QWidget::saveGeometry
  std::optional<int> fontSize;  // the text area's font, in pixels
  std::optional<int> chapterPanelWidth;  // the 目录 panel's, in pixels
  QString theme;               // Theme::name of the chosen look; empty: follow the desktop
  QString lastFile;            // open when the program ended; empty: none
  QList<RecentFile> recentFiles;
  QList<Bookmark> bookmarks;   // of every file, oldest first
};

}  // namespace Vexlora
