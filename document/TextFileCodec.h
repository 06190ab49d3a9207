#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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
  // that order) and skips it. Without a mark, bytes that are UTF-8 but for a
  // few stray bytes (Utf8Decoder::isUtf8WithFewStrayBytes) are UTF-8 in every
  // locale; others are in `systemAnsi`, or GB18030 when that is UTF-8. Every
  // line break becomes CR LF; the kind the file used is kept in lineBreak
  // (and mixedBreaks). Invalid bytes become U+FFFD (their bytes are kept: in
  // UTF-8 in undecodable, in a legacy code page their lines in
  // undecodableLines); never throws.
  static DecodedText decode(const QByteArray& bytes, const TextEncoding& systemAnsi);

  // The encoding's byte-order mark followed by `text` encoded in it, nothing
  // added. Characters a code page cannot hold come out as its replacement.
  static QByteArray encode(const QString& text, const TextEncoding& encoding);
  // The same, with CR LF written as the format's line break (each as it was
  // in a file that mixed them, see TextFileFormat::mixedBreaks), and in UTF-8
  // the bytes the text's U+FFFD stood for when it was read put back.
  static QByteArray encode(const QString& text, const TextFileFormat& format);

  // Characters of `text` a legacy code page cannot hold.
  struct Unencodable {
    QStringList examples;  // the first few different ones, in order of appearance
    qsizetype count = 0;     // how many characters of the text in all
    qsizetype distinct = 0;  // how many different ones
  };
  static Unencodable unencodable(const QString& text, const TextEncoding& encoding, qsizetype examples = 5);
  // The same for a save in `format`: lines it writes back as read do not count.
  static Unencodable unencodable(const QString& text, const TextFileFormat& format, qsizetype examples = 5);
};

}  // namespace Vexlora
