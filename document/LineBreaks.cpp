// Line breaks of text files: normalising them and telling their kind.
#include "LineBreaks.h"

namespace Vexlora {

// Works in two passes: the first measures, the second fills a buffer of exactly the measured size.
// Both must recognise breaks alike, or the second would write too much or leave characters unset.
QString LineBreaks::normalized(const QString& text, QStringView lineBreak) {
  const QChar* const in = text.constData();
  const qsizetype n = text.size();
  // First pass: count the breaks and whether any differs from `lineBreak`.
  qsizetype breaks = 0, breakChars = 0;
  bool allAlready = true;
  for (qsizetype i = 0; i < n; ++i) {
    if (in[i] != u'\r' && in[i] != u'\n') continue;
    const qsizetype length = (in[i] == u'\r' && i + 1 < n && in[i + 1] == u'\n') ? 2 : 1;
    // Compares the whole break, so the CR of a CR LF pair does not pass for a lone CR.
    if (allAlready && QStringView(in + i, length) != lineBreak) allAlready = false;
    ++breaks;
    breakChars += length;
    i += length - 1;
  }
  // Text that needs no change, or has no break at all, is returned without building a new string.
  if (allAlready) return text;

  // For "a\r\nb\n" to CR LF this gives 5 - 3 + 2 * 2 = 6 characters.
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

namespace {

// The length of the line break at text[i], 0 when there is none there.
qsizetype breakAt(QStringView text, qsizetype i) {
  // Looks only forward, so it would take the LF of a pair for a break of its own. Callers
  // therefore advance past the full length of each break they find.
  if (text[i] == u'\n') return 1;
  if (text[i] != u'\r') return 0;
  return i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
}

}  // namespace

LineBreak LineBreaks::styleOf(QStringView text, QByteArray* mixedKinds) {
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
    // The first break only sets the style; a later one that differs settles the answer, and the
    // scan ends there.
    if (found && kind != style) {
      // Rescans from the start because the kinds passed so far were not recorded. With uniform
      // breaks mixedKinds is left untouched.
      if (mixedKinds) *mixedKinds = kindsOf(text);
      return LineBreak::CrLf;
    }
    found = true;
    style = kind;
  }
  return style;
}

QByteArray LineBreaks::kindsOf(QStringView text) {
  QByteArray kinds;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype length = breakAt(text, i);
    if (length == 0) continue;
    kinds += length == 2 ? 'b' : text[i] == u'\r' ? 'r' : 'n';
    i += length - 1;
  }
  return kinds;
}

qsizetype LineBreaks::count(QStringView text) {
  qsizetype breaks = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype length = breakAt(text, i);
    breaks += length > 0;
    i += length > 0 ? length - 1 : 0;
  }
  return breaks;
}

QString LineBreaks::withKinds(QStringView text, QByteArrayView kinds) {
  QString out;
  out.reserve(text.size());
  qsizetype from = 0, k = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype length = breakAt(text, i);
    if (length == 0) continue;
    out += text.sliced(from, i - from);
    // When kinds runs out, the remaining breaks become CR LF; surplus entries are ignored.
    const char kind = k < kinds.size() ? kinds[k++] : 'b';
    out += QStringView(kind == 'r' ? u"\r" : kind == 'n' ? u"\n" : u"\r\n");
    i += length - 1;
    // The next piece starts after the whole break, so none of its old characters are copied.
    from = i + 1;
  }
  // Text after the last break, or the whole text when it has none.
  out += text.sliced(from);
  return out;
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
