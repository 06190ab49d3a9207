// Text area text <-> document text, and document positions.
#include "MemoText.h"

#include <algorithm>

#include "LineBreaks.h"

namespace Vexlora {
namespace {

bool isBlockBreak(QChar c) { return c == u'\n' || c == QChar::ParagraphSeparator; }
bool isEditorBreak(QChar c) { return isBlockBreak(c) || c == QChar::LineSeparator; }

}  // namespace

QString MemoText::toEditor(const QString& document) {
  // Pairs shrink to one character here, which is the shift that position() corrects. U+2029
  // becomes LF as well, so its places have to be taken from the document with
  // paragraphSeparators() beforehand; U+2028 stays as it is.
  QString editor = LineBreaks::normalized(document, u"\n");
  editor.replace(QChar::ParagraphSeparator, u'\n');
  return editor;
}

QList<qsizetype> MemoText::paragraphSeparators(QStringView document) {
  QList<qsizetype> result;
  qsizetype breaks = 0;
  for (qsizetype i = 0; i < document.size(); ++i) {
    const QChar c = document[i];
    if (c == QChar::ParagraphSeparator) {
      // Stores the break's ordinal, not its offset: "a", U+2029, "b", CR LF, "c", U+2029 gives {0,
      // 2}.
      result.append(breaks++);
    } else if (c == u'\r') {
      if (i + 1 < document.size() && document[i + 1] == u'\n') ++i;
      ++breaks;
    } else if (c == u'\n') {
      ++breaks;
    }
  }
  return result;
}

QString MemoText::toDocument(QStringView editor, const QList<qsizetype>& paragraphSeparators) {
  const auto breaks = std::count_if(editor.begin(), editor.end(), isEditorBreak);
  QString out;
  // Each break grows to at most two characters, so this is always enough.
  out.reserve(editor.size() + breaks);
  qsizetype blockBreak = 0;
  auto separator = paragraphSeparators.begin();
  for (const QChar c : editor) {
    if (!isEditorBreak(c)) {
      out.append(c);
      continue;
    }
    // U+2028 is written as CR LF but not counted, just as paragraphSeparators() does not count it;
    // otherwise later ordinals would shift. The ordinals must be ascending, since the iterator
    // only moves forward.
    if (isBlockBreak(c)) {
      while (separator != paragraphSeparators.end() && *separator < blockBreak) ++separator;
      const bool kept = separator != paragraphSeparators.end() && *separator == blockBreak;
      ++blockBreak;
      if (kept) {
        out.append(QChar::ParagraphSeparator);
        continue;
      }
    }
    out.append(u"\r\n");
  }
  return out;
}

QString MemoText::documentFrom(QStringView editor, qsizetype position) {
  const qsizetype start = std::clamp<qsizetype>(position, 0, editor.size());
  // Ordinals count from the start of the whole text and would not fit a slice, so none are passed.
  return toDocument(editor.sliced(start));
}

std::vector<int> MemoText::lineFeedsOfPairs(QStringView document) {
  std::vector<int> feeds;
  for (qsizetype i = 1; i < document.size(); ++i) {
    if (document[i] == u'\n' && document[i - 1] == u'\r') feeds.push_back(int(i));
  }
  return feeds;
}

int MemoText::position(const std::vector<int>& lineFeedsOfPairs, int index) {
  // In "a\r\nb\r\nc" the feeds are {2, 5}, so index 6 becomes 4. A feed at index itself is not
  // subtracted: 2 and 3 both give 2, the start of "b".
  const auto before = std::lower_bound(lineFeedsOfPairs.begin(), lineFeedsOfPairs.end(), index) - lineFeedsOfPairs.begin();
  return index - int(before);
}

}  // namespace Vexlora
