// Line breaks of text files: normalising them and telling their kind.
#include "LineBreaks.h"

namespace Vexlora {

QString LineBreaks::normalized(const QString& text, QStringView lineBreak) {
  const QChar* const in = text.constData();
  const qsizetype n = text.size();
  // First pass: count the breaks and whether any differs from `lineBreak`.
  qsizetype breaks = 0, breakChars = 0;
  bool allAlready = true;
  for (qsizetype i = 0; i < n; ++i) {
    if (in[i] != u'\r' && in[i] != u'\n') continue;
    const qsizetype length = (in[i] == u'\r' && i + 1 < n && in[i + 1] == u'\n') ? 2 : 1;
    if (allAlready && QStringView(in + i, length) != lineBreak) allAlready = false;
    ++breaks;
    breakChars += length;
    i += length - 1;
  }
  if (allAlready) return text;

  QString out(n - breakChars + breaks * lineBreak.size(), Qt::Uninitialized);
  QChar* o = out.data();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = in[i];
    if (c != u'\r' && c != u'\n') {
      *o++ = c;
      continue;
    }
    for (const QChar b : lineBreak) *o++ = b;
    if (c == u'\r' && i + 1 < n && in[i + 1] == u'\n') ++i;
  }
  return out;
}

LineBreak LineBreaks::styleOf(QStringView text) {
  bool found = false;
  LineBreak style = LineBreak::CrLf;
  for (qsizetype i = 0; i < text.size(); ++i) {
    LineBreak kind;
    if (text[i] == u'\r') {
      const bool pair = i + 1 < text.size() && text[i + 1] == u'\n';
      kind = pair ? LineBreak::CrLf : LineBreak::Cr;
      if (pair) ++i;
    } else if (text[i] == u'\n') {
      kind = LineBreak::Lf;
    } else {
      continue;
    }
    if (found && kind != style) return LineBreak::CrLf;
    found = true;
    style = kind;
  }
  return style;
}

QStringView LineBreaks::characters(LineBreak lineBreak) {
  switch (lineBreak) {
    case LineBreak::Lf: return u"\n";
    case LineBreak::Cr: return u"\r";
    case LineBreak::CrLf: break;
  }
  return u"\r\n";
}

}  // namespace Vexlora
