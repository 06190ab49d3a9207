#include "ChapterFiles.h"

#include "FileNameProposal.h"

namespace Vexlora {

QString ChapterFiles::fileName(int number, int count, const QString& title, const QString& extension) {
  const int digits = std::max(3, int(QString::number(count).size()));
  QString name = FileNameProposal::fromSelection(title);
  // A leading dot would hide the file; the number in front already prevents it.
  const QString prefix = QStringLiteral("%1").arg(number, digits, 10, QChar(u'0'));
  return (name.isEmpty() ? prefix : prefix + u' ' + name) + u'.' + extension;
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
  for (std::size_t i = 0; i < chapters.size() && i < fileNames.size(); ++i) {
    // -1: the length is not known before the audio is rendered.
    QString title = chapters[i].title;
    title.replace(u'\n', u' ');
    text += QStringLiteral("#EXTINF:-1,%1\n%2\n").arg(title, fileNames[i]);
  }
  return text.toUtf8();
}

}  // namespace Vexlora
