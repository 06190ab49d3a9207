// Finds the chapters of a novel by their heading lines (第一章 风起, 第12回,
// 第三卷, 序章, 楔子, 番外一, Chapter 12, CHAPTER XII…), so that each chapter can
// become a file of its own. Only a whole, short line is a heading: 第一章 in
// the middle of a sentence, or a line such as 第三章节课, is not.
#pragma once

#include <QString>
#include <vector>

namespace Vexlora {

struct Chapter {
  QString title;       // the heading line, trimmed, runs of blanks as one space
  qsizetype start = 0;  // where the chapter's text begins (its heading), in UTF-16 units
  qsizetype length = 0;  // up to the next heading or the end
};

class ChapterFinder {
 public:
  // A longer line is never taken for a heading: it is a paragraph that
  // happens to start like one.
  static constexpr qsizetype kMaxHeadingLength = 60;
  // What the text before the first heading (a title page, a foreword
  // without a heading) is called when it holds anything.
  static QString openingTitle() { return QStringLiteral("开头"); }

  // The chapters of `text` in order; they cover the text from its first
  // non-blank character to the end. Empty when there is no heading.
  static std::vector<Chapter> find(const QString& text);
  // Whether one line (without its line break) is a chapter heading.
  static bool isHeading(const QString& line);
};

}  // namespace Vexlora
