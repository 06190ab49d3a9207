/*
 * Turns a list of chapters into file names and playlist text, without touching the disk itself. A
 * name is the padded number, a title cut to fit by FileNameProposal, and the extension. The
 * playlist pairs chapters and names by index, so both lists must be in the same order.
 */
#include "ChapterFiles.h"

#include "FileNameProposal.h"
#include "OneLine.h"

namespace Vexlora {

QString ChapterFiles::number(int number, int count) {
  // The width follows the count, so chapter 7 of 1200 becomes "0007" and still sorts before
  // "0010".
  const int digits = std::max(3, int(QString::number(count).size()));
  return QStringLiteral("%1").arg(number, digits, 10, QChar(u'0'));
}

QString ChapterFiles::fileName(int number, int count, const QString& title, const QString& extension) {
  // A leading dot would hide the file; the number in front already prevents it.
  const QString prefix = ChapterFiles::number(number, count);
  const QString suffix = u'.' + extension;
  // The 1 is the space after the number: "001" and ".mp3" leave 255 - 3 - 1 - 4 = 247 bytes, or 82
  // Chinese characters.
  const qsizetype room = FileNameProposal::kMaxNameBytes - prefix.toUtf8().size() - 1 - suffix.toUtf8().size();
  const QString name = FileNameProposal::fromSelection(title, room);
  return (name.isEmpty() ? prefix : prefix + u' ' + name) + suffix;
}

std::vector<QString> ChapterFiles::fileNames(const std::vector<Chapter>& chapters, const QString& extension) {
  std::vector<QString> names;
  const int count = int(chapters.size());
  for (int i = 0; i < count; ++i) names.push_back(fileName(i + 1, count, chapters[std::size_t(i)].title, extension));
  return names;
}

QString ChapterFiles::playlistName(const QString& bookName) {
  const QString name = FileNameProposal::fromSelection(bookName);
  return (name.isEmpty() ? QStringLiteral("章节") : name) + QStringLiteral(".m3u8");
}

QByteArray ChapterFiles::playlist(const std::vector<Chapter>& chapters, const std::vector<QString>& fileNames) {
  QString text = QStringLiteral("#EXTM3U\n");
  // Stops at the shorter list, so surplus entries on either side are left out.
  for (std::size_t i = 0; i < chapters.size() && i < fileNames.size(); ++i) {
    // -1: the length is not known before the audio is rendered.
    text += QStringLiteral("#EXTINF:-1,%1\n%2\n").arg(OneLine::of(chapters[i].title), fileNames[i]);
  }
  return text.toUtf8();
}

}  // namespace Vexlora
