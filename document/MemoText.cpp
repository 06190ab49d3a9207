#include "MemoText.h"

#include <algorithm>

#include "LineBreaks.h"

namespace Vexlora {
namespace {

bool isEditorBreak(QChar c) { return c == u'\n' || c == QChar::ParagraphSeparator; }

}  // namespace

QString MemoText::toEditor(const QString& document) { return LineBreaks::normalized(document, u"\n"); }

QString MemoText::toDocument(QStringView editor) {
  const auto breaks = std::count_if(editor.begin(), editor.end(), isEditorBreak);
  QString out;
  out.reserve(editor.size() + breaks);
  for (const QChar c : editor) {
    if (isEditorBreak(c))
      out.append(u"\r\n");
    else
      out.append(c);
  }
  return out;
}

qsizetype MemoText::documentPosition(QStringView editor, qsizetype editorPosition) {
  const qsizetype end = std::clamp<qsizetype>(editorPosition, 0, editor.size());
  return end + std::count_if(editor.begin(), editor.begin() + end, isEditorBreak);
}

qsizetype MemoText::editorPosition(QStringView document, qsizetype documentPosition) {
  const qsizetype end = std::clamp<qsizetype>(documentPosition, 0, document.size());
  qsizetype position = 0;
  for (qsizetype i = 0; i < end; ++i) {
    // A CR LF pair is one editor character: count the CR, skip the LF.
    if (document[i] == u'\n' && i > 0 && document[i - 1] == u'\r') continue;
    ++position;
  }
  // Between the CR and the LF: the position of the break itself.
  if (end > 0 && end < document.size() && document[end - 1] == u'\r' && document[end] == u'\n') --position;
  return position;
}

QString MemoText::documentFrom(QStringView editor, qsizetype editorPosition) {
  const qsizetype start = std::clamp<qsizetype>(editorPosition, 0, editor.size());
  return toDocument(editor.sliced(start));
}

}  // namespace Vexlora
