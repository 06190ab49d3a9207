/*
 * Keeps a list of paths, newest first, with no empty or repeated path and at most kMaximum
 * entries. Lookups go through indexOf(), which compares the strings exactly, so two spellings of
 * one file count as two entries.
 */
#include "RecentFiles.h"

#include <algorithm>

namespace Vexlora {

qsizetype RecentFiles::indexOf(const QString& path) const {
  for (qsizetype i = 0; i < entries_.size(); ++i)
    if (entries_[i].path == path) return i;
  return -1;
}

void RecentFiles::touch(const QString& path) {
  if (path.isEmpty()) return;
  RecentFile entry{path, 0};
  // Taken out before it is put in front, so the path is never listed twice.
  if (const qsizetype i = indexOf(path); i >= 0) entry = entries_.takeAt(i);
  entries_.prepend(entry);
  if (entries_.size() > kMaximum) entries_.resize(kMaximum);
}

void RecentFiles::remove(const QString& path) {
  if (const qsizetype i = indexOf(path); i >= 0) entries_.removeAt(i);
}

void RecentFiles::setPosition(const QString& path, int position) {
  if (const qsizetype i = indexOf(path); i >= 0) entries_[i].position = std::max(0, position);
}

int RecentFiles::position(const QString& path) const {
  const qsizetype i = indexOf(path);
  return i >= 0 ? entries_[i].position : 0;
}

void RecentFiles::setEntries(const QList<RecentFile>& entries) {
  entries_.clear();
  for (const RecentFile& entry : entries) {
    // Of repeated paths the first, the newest, wins.
    if (entry.path.isEmpty() || indexOf(entry.path) >= 0) continue;
    entries_.append({entry.path, std::max(0, entry.position)});
    if (entries_.size() == kMaximum) break;
  }
}

}  // namespace Vexlora
