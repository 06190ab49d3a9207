#include "SubtitleLines.h"

#include <algorithm>

#include "OneLine.h"

namespace Vexlora {
namespace {

bool isLineBreak(QChar c) { return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029); }

// Marks that end a sentence wherever they stand.
bool isWideSentenceMark(QChar c) {
  switch (c.unicode()) {
    case 0x3002:  // 。
    case 0xFF01:  // ！
    case 0xFF1F:  // ？
    case 0xFF61:  // ｡
    case 0x2026:  // …
    case 0x203C:  // ‼
    case 0x2047:  // ⁇
    case 0x2048:  // ⁈
    case 0x2049:  // ⁉
      return true;
    default:
      return false;
  }
}

// Marks that end a sentence only before a blank or the end (not in 3.5 or U.S.A).
bool isLatinSentenceMark(QChar c) { return c == u'.' || c == u'!' || c == u'?'; }

bool isCloser(QChar c) {
  switch (c.unicode()) {
    case u'"': case u'\'': case u')': case u']':
    case 0x201D: case 0x2019:  // ” ’
    case 0x300D: case 0x300F:  // 」 』
    case 0x300B: case 0x3009:  // 》 〉
    case 0x3011: case 0x3015:  // 】 〕
    case 0xFF09: case 0xFF3D:  // ） ］
    case 0xFF02: case 0xFF07:  // ＂ ＇
      return true;
    default:
      return false;
  }
}

bool isClauseMark(const QString& text, qsizetype i) {
  const QChar c = text[i];
  switch (c.unicode()) {
    case 0xFF0C: case 0xFF1B: case 0xFF1A: case 0x3001:  // ， ； ： 、
    case u';':
      return true;
    case u',': case u':': {
      // Not in 10,000 or 10:30.
      const bool digitBefore = i > 0 && text[i - 1].isDigit();
      const bool digitAfter = i + 1 < text.size() && text[i + 1].isDigit();
      return !(digitBefore && digitAfter);
    }
    default:
      return false;
  }
}

bool holdsWords(QStringView text) {
  for (const QChar c : text)
    if (c.isLetterOrNumber()) return true;
  return false;
}

TextSpan trimmed(const QString& text, TextSpan span) {
  while (span.length > 0 && text[span.start].isSpace()) ++span.start, --span.length;
  while (span.length > 0 && text[span.end() - 1].isSpace()) --span.length;
  return span;
}

// A clause up to two lines wide is shown whole (a sentence without commas
// reads better in one piece); a wider one is cut into lines that fit: after
// the last blank that keeps the line within kMaxWidth (between words), or
// where there is none (Chinese has no blanks), right at the width; a
// surrogate pair is never split. So a text without any mark at all (hours of
// it) still gives lines of reading length.
void cutWideClause(const QString& text, TextSpan clause, std::vector<TextSpan>& out) {
  if (SubtitleLines::width(QStringView(text).mid(clause.start, clause.length)) <= 2 * SubtitleLines::kMaxWidth) {
    out.push_back(clause);
    return;
  }
  while (SubtitleLines::width(QStringView(text).mid(clause.start, clause.length)) > SubtitleLines::kMaxWidth) {
    int width = 0;
    qsizetype fit = clause.start, lastBlank = -1;
    while (fit < clause.end()) {
      const qsizetype length = text[fit].isHighSurrogate() && fit + 1 < clause.end() ? 2 : 1;
      const int w = SubtitleLines::width(QStringView(text).mid(fit, length));
      if (width + w > SubtitleLines::kMaxWidth) break;
      if (text[fit].isSpace() && fit > clause.start) lastBlank = fit;
      width += w;
      fit += length;
    }
    const qsizetype cut = lastBlank > clause.start ? lastBlank + 1 : std::max(fit, clause.start + 1);
    out.push_back({clause.start, cut - clause.start});
    clause = {cut, clause.end() - cut};
  }
  if (clause.length > 0) out.push_back(clause);
}

// Appends the sentence, cut after clause marks where it is too wide: the
// clauses are packed into lines as long as they fit; a clause too wide on
// its own is cut again (cutWideClause).
void addSentence(const QString& text, TextSpan sentence, std::vector<TextSpan>& lines) {
  sentence = trimmed(text, sentence);
  if (!holdsWords(QStringView(text).mid(sentence.start, sentence.length))) return;
  if (SubtitleLines::width(QStringView(text).mid(sentence.start, sentence.length)) <= SubtitleLines::kMaxWidth) {
    lines.push_back(sentence);
    return;
  }
  std::vector<TextSpan> clauses;
  qsizetype from = sentence.start;
  for (qsizetype i = sentence.start; i < sentence.end(); ++i) {
    if (!isClauseMark(text, i)) continue;
    qsizetype to = i + 1;
    while (to < sentence.end() && isCloser(text[to])) ++to;
    cutWideClause(text, {from, to - from}, clauses);
    from = to;
    i = to - 1;
  }
  if (from < sentence.end()) cutWideClause(text, {from, sentence.end() - from}, clauses);

  TextSpan line{clauses.front().start, 0};
  int lineWidth = 0;
  for (const TextSpan& clause : clauses) {
    const int clauseWidth = SubtitleLines::width(QStringView(text).mid(clause.start, clause.length));
    if (line.length > 0 && lineWidth + clauseWidth > SubtitleLines::kMaxWidth) {
      const TextSpan done = trimmed(text, line);
      if (holdsWords(QStringView(text).mid(done.start, done.length))) lines.push_back(done);
      line = {clause.start, 0};
      lineWidth = 0;
    }
    line.length = clause.end() - line.start;
    lineWidth += clauseWidth;
  }
  const TextSpan last = trimmed(text, line);
  if (holdsWords(QStringView(text).mid(last.start, last.length))) lines.push_back(last);
}

}  // namespace

int SubtitleLines::width(QStringView text) {
  int result = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (c.isLowSurrogate()) continue;  // counted with its high surrogate
    const bool wide = c.isHighSurrogate() || (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                      (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                      (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) || (u >= 0xFFE0 && u <= 0xFFE6);
    result += wide ? 2 : 1;
  }
  return result;
}

QString SubtitleLines::display(const QString& text, const TextSpan& line) {
  return OneLine::of(QStringView(text).mid(line.start, line.length));
}

std::vector<TextSpan> SubtitleLines::of(const QString& text) {
  std::vector<TextSpan> lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (isLineBreak(c)) {
      addSentence(text, {start, i - start}, lines);
      start = i + 1;
      continue;
    }
    if (!isWideSentenceMark(c) && !isLatinSentenceMark(c)) continue;
    // A run of marks ("？！", "……", "...") and the quotes closing after it.
    bool wide = false;
    qsizetype end = i;
    while (end < text.size() && (isWideSentenceMark(text[end]) || isLatinSentenceMark(text[end]))) {
      wide = wide || isWideSentenceMark(text[end]);
      ++end;
    }
    while (end < text.size() && isCloser(text[end])) ++end;
    const bool atBoundary = end == text.size() || text[end].isSpace() || width(QStringView(text).mid(end, 1)) == 2;
    if (wide || atBoundary) {
      addSentence(text, {start, end - start}, lines);
      start = end;
    }
    i = end - 1;
  }
  addSentence(text, {start, text.size() - start}, lines);
  return lines;
}

}  // namespace Vexlora
