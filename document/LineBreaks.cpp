#include "LineBreaks.h"

namespace Vexlora {

QString LineBreaks::normalized(const QString& text, QStringView lineBreak) {
  const qsizetype n = text.size();
  qsizetype breaks = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c == u'\r' || c == u'\n') {
      ++breaks;
      if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
    }
  }
  if (breaks == 0) return text;

  QString out;
  out.reserve(n + breaks * lineBreak.size());
  qsizetype runStart = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    out.append(QStringView(text).sliced(runStart, i - runStart));
    out.append(lineBreak);
    if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
    runStart = i + 1;
  }
  out.append(QStringView(text).sliced(runStart));
  return out;
}

}  // namespace Vexlora
