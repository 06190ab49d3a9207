#include "BookChapterRanges.h"

#include <algorithm>

namespace Vexlora {

std::vector<Chapter> BookChapterRanges::of(const BookChapters& chapters, const QString& text) {
  std::vector<Chapter> ranges;
  if (chapters.isEmpty()) return ranges;
  // Text-area position -> index: the LF of a CR LF pair has no position of its own.
  std::vector<qsizetype> starts;
  qsizetype position = 0, index = 0;
  for (const BookChapter& chapter : chapters) {
    const qsizetype wanted = std::max<qsizetype>(0, chapter.position);
    while (position < wanted && index < text.size()) {
      if (text[index] == u'\r' && index + 1 < text.size() && text[index + 1] == u'\n') ++index;
      ++index;
      ++position;
    }
    starts.push_back(index);
  }
  const auto blank = [&](qsizetype from, qsizetype to) {
    return std::all_of(text.cbegin() + from, text.cbegin() + to, [](QChar c) { return c.isSpace(); });
  };
  if (starts.front() > 0 && !blank(0, starts.front()))
    ranges.push_back({ChapterFinder::openingTitle(), 0, starts.front()});
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : text.size();
    // A part whose first section starts where it does has no text of its
    // own: the section's file holds it.
    if (blank(starts[i], end)) continue;
    ranges.push_back({chapters[qsizetype(i)].title, starts[i], std::max<qsizetype>(0, end - starts[i])});
  }
  return ranges;
}

}  // namespace Vexlora
