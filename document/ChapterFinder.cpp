#include "ChapterFinder.h"

#include <QRegularExpression>

namespace Vexlora {

namespace {

// After the heading's number or word comes the end of the line, a blank or
// a separating mark, then the chapter's name.
const QString kAfter = QStringLiteral(R"((?:$|[\s:：、.．·—\-]))");

const QRegularExpression& numbered() {
  // 第 + Chinese or Arabic (also full-width) numerals + the unit. The unit
  // must not be followed by another unit character: 第三章节课 is a lesson.
  static const QRegularExpression re(
      QStringLiteral(R"(^第\s*[零〇一二两三四五六七八九十百千万壹贰叁肆伍陆柒捌玖拾佰仟0-9０-９]+\s*[章回节卷部集篇](?![章回节卷部集篇]))"));
  return re;
}

const QRegularExpression& named() {
  static const QRegularExpression re(
      QStringLiteral(R"(^(?:序章|序言|楔子|引子|尾声|后记|番外(?:篇|[一二三四五六七八九十0-9]+)?))") + kAfter);
  return re;
}

const QRegularExpression& english() {
  // "Chapter 12", "CHAPTER XII", "Chapter 3: The Storm", "Chapter 3 The Storm";
  // not "Chapter 12 was the best part".
  static const QRegularExpression re(
      QStringLiteral(R"(^chapter\s+(?:\d+|[ivxlcdm]+)(?:$|\s*[:.\-–—]|\s+\p{Lu}))"),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

bool isBlank(QChar c) { return c.isSpace(); }  // takes U+3000 too

QString simplified(const QString& line) {
  QString result;
  bool blank = false;
  for (const QChar c : line) {
    if (isBlank(c)) {
      blank = !result.isEmpty();
      continue;
    }
    if (blank) result += u' ';
    blank = false;
    result += c;
  }
  return result;
}

}  // namespace

bool ChapterFinder::isHeading(const QString& rawLine) {
  const QString line = simplified(rawLine);
  if (line.isEmpty() || line.size() > kMaxHeadingLength) return false;
  // A sentence that starts like a heading ("第一章的内容很长。") ends like one.
  static const QString kSentenceEnds = QStringLiteral("。，；、,;");
  if (kSentenceEnds.contains(line.back())) return false;
  if (named().match(line).hasMatch()) return true;
  if (english().match(line).hasMatch()) return true;
  // The unit of a numbered heading is followed by the name, a blank, a mark
  // or nothing; the lookahead above already refused a second unit.
  return numbered().match(line).hasMatch();
}

std::vector<Chapter> ChapterFinder::find(const QString& text) {
  std::vector<Chapter> chapters;
  qsizetype firstText = -1;  // the first non-blank character
  for (qsizetype at = 0; at < text.size();) {
    qsizetype end = text.indexOf(u'\n', at);
    if (end < 0) end = text.size();
    QString line = text.mid(at, std::min<qsizetype>(end - at, kMaxHeadingLength * 4));
    if (line.endsWith(u'\r')) line.chop(1);
    if (firstText < 0) {
      for (qsizetype i = 0; i < line.size(); ++i)
        if (!isBlank(line[i])) {
          firstText = at + i;
          break;
        }
    }
    if (end - at <= kMaxHeadingLength * 4 && isHeading(line)) chapters.push_back({simplified(line), at, 0});
    at = end + 1;
  }
  if (chapters.empty()) return chapters;
  // The text before the first heading is a chapter of its own.
  if (firstText >= 0 && firstText < chapters.front().start)
    chapters.insert(chapters.begin(), Chapter{openingTitle(), firstText, 0});
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    const qsizetype next = i + 1 < chapters.size() ? chapters[i + 1].start : text.size();
    chapters[i].length = next - chapters[i].start;
  }
  return chapters;
}

}  // namespace Vexlora
