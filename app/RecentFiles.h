// The files opened or saved last, newest first, each with the place the
// listener had reached in it (a position in the text area's document).
#pragma once

#include <QList>
#include <QString>

namespace Vexlora {

struct RecentFile {
  QString path;
  int position = 0;
  bool operator==(const RecentFile&) const = default;
};

class RecentFiles {
 public:
  static constexpr int kMaximum = 10;

  // Moves `path` to the front (adding it, keeping its place if known) and
  // drops the oldest beyond kMaximum.
  void touch(const QString& path);
  void remove(const QString& path);
  // Remembers the place reached in `path`; nothing when it is not listed.
  void setPosition(const QString& path, int position);
  // The place reached in `path`, 0 when unknown.
  int position(const QString& path) const;

  const QList<RecentFile>& entries() const { return entries_; }
  // Takes a stored list as it is, minus empty and repeated paths, cut to kMaximum.
  void setEntries(const QList<RecentFile>& entries);

 private:
  qsizetype indexOf(const QString& path) const;
  QList<RecentFile> entries_;
};

}  // namespace Vexlora
