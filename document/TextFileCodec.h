#pragma once

#include <QByteArray>
#include <QString>

#include "DecodedText.h"
#include "TextEncoding.h"

namespace Vexlora {

// Bytes of a text file <-> document text. Pure: no I/O, no global state.
class TextFileCodec {
 public:
  // The system's legacy code page: the character set of the user's locale
  // (LC_ALL, LC_CTYPE, LANG). A UTF-8 locale, the C/POSIX locale, a locale
  // that is not installed and a character set nothing here can convert all
  // give Ansi "UTF-8".
  static TextEncoding systemAnsiEncoding();

  // Detects the encoding from a byte-order mark (EF BB BF, FF FE, FE FF, in
  // that order) and skips it; without a mark the bytes are in `systemAnsi`.
  // When that is UTF-8 and the bytes are not valid UTF-8, they are a legacy
  // Chinese file and are decoded as GB18030. Every line break becomes CR LF.
  // Invalid bytes become U+FFFD; never throws.
  static DecodedText decode(const QByteArray& bytes, const TextEncoding& systemAnsi);

  // The encoding's byte-order mark followed by `text` encoded in it, nothing
  // added. Characters a code page cannot hold come out as its replacement.
  static QByteArray encode(const QString& text, const TextEncoding& encoding);
};

}  // namespace Vexlora
