// One entry of a book's own table of contents, as the book states it (EPUB
// navigation, FB2 section titles, heading styles, a PDF outline): where it
// begins in the book's plain text, so that the window can jump there and
// chapter export can cut the text there.
#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

namespace Vexlora {

struct BookChapter {
  QString title;
  qsizetype position = 0;  // where the chapter begins in the book's text, in UTF-16 units
  int level = 1;           // 1 for a top-level entry, 2 for one nested inside it, …

  friend bool operator==(const BookChapter&, const BookChapter&) = default;
  friend size_t qHash(const BookChapter& chapter, size_t seed = 0) noexcept {
    return qHashMulti(seed, chapter.title, chapter.position, chapter.level);
  }
};

using BookChapters = QList<BookChapter>;

}  // namespace Vexlora
