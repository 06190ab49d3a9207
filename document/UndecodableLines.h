// Files in a legacy code page (GB18030, GBK, Big5 ...) that hold a few bytes
// the code page cannot decode: the lines they are in are kept as read, so
// that saving the text without touching those lines writes them back byte
// for byte instead of turning each stray byte into a replacement character.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringEncoder>

namespace Vexlora {

// A line's text as decoded -> the bytes of every line (without its break) that
// decoded to that text and does not encode back to the same bytes, in file
// order.
using KeptLines = QHash<QString, QList<QByteArray>>;

class UndecodableLines {
 public:
  // Decodes `bytes` in `charset` line by line (a line ends at any CR or LF
  // byte, which no legacy Chinese code page uses inside a character), the
  // breaks kept as they are. Every line that does not encode back to its own
  // bytes goes into `kept`.
  static QString decode(const QByteArray& charset, QByteArrayView bytes, KeptLines* kept);

  // `text` (with its file's line breaks) encoded by `encoder`, a line whose
  // text is in `kept` written as the bytes it was read from (two lines that
  // read the same take the kept bytes in order).
  static QByteArray encode(QStringEncoder& encoder, QStringView text, const KeptLines& kept);

  // `text` without the lines that `kept` holds: what a save has to encode.
  static QString withoutKept(QStringView text, const KeptLines& kept);
};

}  // namespace Vexlora
