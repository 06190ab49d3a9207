// UTF-8 decoding that tells how much of the data is UTF-8 and keeps the
// bytes it cannot decode, so that an unchanged text is written back as read.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace Vexlora {

class Utf8Decoder {
 public:
  struct Scan {
    qsizetype validMultiByte = 0;  // well-formed sequences of two to four bytes
    // Continuation bytes that followed their lead as UTF-8 requires: those of
    // the well-formed sequences, and those of a sequence cut off at the end.
    qsizetype matchedContinuations = 0;
    // Maximal ill-formed pieces; a sequence cut off at the end after its lead
    // byte alone counts as one, a longer cut one does not.
    qsizetype invalid = 0;

    bool isAscii() const { return validMultiByte == 0 && matchedContinuations == 0 && invalid == 0; }
  };

  // Counts the well-formed multi-byte sequences and the ill-formed pieces.
  static Scan scan(QByteArrayView bytes);

  // Whether bytes without a byte-order mark are UTF-8 with at most a few
  // stray bytes: some continuation byte matched, and there are at least two
  // matched continuation bytes for each ill-formed piece. A Chinese
  // character has two, so a UTF-8 file keeps being UTF-8 up to one stray
  // byte per character; a file cut inside its only character is UTF-8.
  // Text in a legacy Chinese code page matches now and then by chance (about
  // one pair in seven) and is ill formed at nearly every other pair.
  static bool isUtf8WithFewStrayBytes(const Scan& scan);

  // Decodes `bytes`; each maximal ill-formed piece (as the Unicode standard
  // recommends) becomes one U+FFFD. When there is any, `undecodable` gets
  // one entry per U+FFFD of the result, in order: the bytes it stands for,
  // or an empty entry for a U+FFFD that the data holds as a character.
  static QString decode(QByteArrayView bytes, QList<QByteArray>* undecodable = nullptr);
};

}  // namespace Vexlora
