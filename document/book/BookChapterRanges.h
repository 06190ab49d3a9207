// A book's own chapters as the ranges of text chapter export cuts: each
// chapter runs from its start to the next one's, the text before the first
// (a title page) becomes an opening chapter when it holds anything, as for
// the headings ChapterFinder finds in plain text. An entry with no text of
// its own (a part whose first section starts at the same place) is left out.
#pragma once

#include <QString>
#include <vector>

#include "BookChapter.h"
#include "ChapterFinder.h"

namespace Vexlora {

class BookChapterRanges {
 public:
  // `chapters` hold text-area positions (a line break is one position);
  // `text` may separate its lines with CR LF, as the document text does:
  // the ranges are indexes into `text`. Empty when there are no chapters.
  static std::vector<Chapter> of(const BookChapters& chapters, const QString& text);
};

}  // namespace Vexlora
