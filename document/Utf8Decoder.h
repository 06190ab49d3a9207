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
    qsizetype invalid = 0;         // maximal ill-formed pieces, a sequence cut off at the end included
  };

  // Counts the well-formed multi-byte sequences and the ill-formed pieces.
  static Scan scan(QByteArrayView bytes);

  // Whether bytes without a byte-order mark are UTF-8: at least two thirds
  // of their non-ASCII sequences are well formed. Text in a legacy Chinese
  // code page forms a valid sequence now and then by chance (about one
  // character in seven); a UTF-8 file with a stray or cut byte is almost
  // entirely valid.
  static bool isMostlyUtf8(QByteArrayView bytes);

  // Decodes `bytes`; each maximal ill-formed piece (as the Unicode standard
  // recommends) becomes one U+FFFD. When there is any, `undecodable` gets
  // one entry per U+FFFD of the result, in order: the bytes it stands for,
  // or an empty entry for a U+FFFD that the data holds as a character.
  static QString decode(QByteArrayView bytes, QList<QByteArray>* undecodable = nullptr);
};

}  // namespace Vexlora
