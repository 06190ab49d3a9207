// The files a book exported chapter by chapter is written as: one sound file
// per chapter, named "001 第一章 风起.mp3" so that they sort in reading order,
// and an .m3u8 playlist that lists them in that order.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "ChapterFinder.h"

namespace Vexlora {

class ChapterFiles {
 public:
  // A chapter's number as its file name and the export dialog show it:
  // counting from 1, three digits, more when `count` needs them.
  static QString number(int number, int count);
  // The number, the title cleaned as a proposed file name is (no "/", no
  // control or format characters, at most 100 characters) and the extension
  // (without its dot); the title is cut so that the whole name stays within
  // 255 bytes.
  static QString fileName(int number, int count, const QString& title, const QString& extension);
  // The file names of all chapters, in order.
  static std::vector<QString> fileNames(const std::vector<Chapter>& chapters, const QString& extension);
  // The playlist's name in the folder: the book's name, or "章节" without one.
  static QString playlistName(const QString& bookName);
  // UTF-8 .m3u8 text: #EXTM3U, then each chapter's title and file name.
  static QByteArray playlist(const std::vector<Chapter>& chapters, const std::vector<QString>& fileNames);
};

}  // namespace Vexlora
