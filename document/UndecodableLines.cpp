#include "UndecodableLines.h"

#include <QStringDecoder>

namespace Vexlora {
namespace {

bool isBreak(QChar c) { return c == u'\r' || c == u'\n'; }

// Calls line(start, length) for each line of `text` and lineBreak(character)
// for each CR or LF between them.
template <typename Line, typename Break>
void forEachLine(QStringView text, Line line, Break lineBreak) {
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !isBreak(text[i])) continue;
    line(text.sliced(start, i - start));
    if (i < text.size()) lineBreak(text[i]);
    start = i + 1;
  }
}

}  // namespace

QString UndecodableLines::decode(const QByteArray& charset, QByteArrayView bytes, KeptLines* kept) {
  QStringEncoder encoder(charset.constData(), QStringConverter::Flag::Stateless);
  QString text;
  text.reserve(bytes.size());
  qsizetype start = 0;
  for (qsizetype i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') continue;
    const QByteArrayView raw = bytes.sliced(start, i - start);
    // A decoder per line: a sequence cut at the end of one line must not
    // swallow the next line's first bytes. The line feed added makes ICU
    // report a sequence cut at the end instead of dropping it silently.
    QStringDecoder decoder(charset.constData(), QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString line = decoder.decode(raw.toByteArray() + '\n');
    line.chop(1);
    if (QByteArray(encoder.encode(line)) != raw) (*kept)[line].append(raw.toByteArray());
    text += line;
    if (i < bytes.size()) text += QLatin1Char(bytes[i]);
    start = i + 1;
  }
  return text;
}

QByteArray UndecodableLines::encode(QStringEncoder& encoder, QStringView text, const KeptLines& kept) {
  QByteArray out;
  out.reserve(text.size() * 2);
  QHash<QString, qsizetype> used;
  forEachLine(
      text,
      [&](QStringView line) {
        const auto it = line.isEmpty() ? kept.cend() : kept.constFind(line.toString());
        if (it == kept.cend()) {
          out += QByteArray(encoder.encode(line));
          return;
        }
        qsizetype& n = used[it.key()];
        out += it.value()[n % it.value().size()];
        ++n;
      },
      [&](QChar lineBreak) { out += char(lineBreak.unicode()); });
  return out;
}

QString UndecodableLines::withoutKept(QStringView text, const KeptLines& kept) {
  QString rest;
  forEachLine(
      text,
      [&](QStringView line) {
        if (!kept.contains(line.toString())) rest += line;
      },
      [&](QChar lineBreak) { rest += lineBreak; });
  return rest;
}

}  // namespace Vexlora
