#pragma once

#include <QByteArray>

namespace Vexlora {

// The character encoding of a text document: one of the three Unicode
// encodings that a file announces with a byte-order mark, or a legacy
// ("ANSI") code page that a file carries without any mark.
struct TextEncoding {
  enum class Kind { Ansi, Utf8, Utf16LE, Utf16BE };

  Kind kind = Kind::Ansi;
  // For Kind::Ansi the code page by its charset name ("UTF-8", "GB18030",
  // "BIG5", ...); ignored for the other kinds.
  QByteArray codePage = "UTF-8";

  static TextEncoding ansi(const QByteArray& codePage);
  static TextEncoding utf8() { return {Kind::Utf8, {}}; }
  static TextEncoding utf16LE() { return {Kind::Utf16LE, {}}; }
  static TextEncoding utf16BE() { return {Kind::Utf16BE, {}}; }

  // The name a QStringDecoder/QStringEncoder understands: the code page for
  // Ansi, "UTF-8", "UTF-16LE" or "UTF-16BE" otherwise.
  QByteArray charsetName() const;
  // The byte-order mark written before the text; empty for Ansi.
  QByteArray byteOrderMark() const;

  friend bool operator==(const TextEncoding& a, const TextEncoding& b);
};

}  // namespace Vexlora
