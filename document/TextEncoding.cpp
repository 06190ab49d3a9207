/*
 * Derives an encoding's charset name, byte-order mark and equality from its kind, with codePage
 * consulted only for Ansi.
 */
#include "TextEncoding.h"

namespace Vexlora {

TextEncoding TextEncoding::ansi(const QByteArray& codePage) {
  return {Kind::Ansi, codePage.toUpper()};
}

QByteArray TextEncoding::charsetName() const {
  switch (kind) {
    case Kind::Utf8: return "UTF-8";
    case Kind::Utf16LE: return "UTF-16LE";
    case Kind::Utf16BE: return "UTF-16BE";
    case Kind::Ansi: break;
  }
  return codePage;
}

QByteArray TextEncoding::byteOrderMark() const {
  switch (kind) {
    case Kind::Utf8: return QByteArray("\xEF\xBB\xBF", 3);
    case Kind::Utf16LE: return QByteArray("\xFF\xFE", 2);
    case Kind::Utf16BE: return QByteArray("\xFE\xFF", 2);
    case Kind::Ansi: break;
  }
  return {};
}

bool operator==(const TextEncoding& a, const TextEncoding& b) {
  // Ansi with code page "UTF-8" differs from Utf8 although both give the same charset name: only
  // Utf8 has a byte-order mark.
  if (a.kind != b.kind) return false;
  return a.kind != TextEncoding::Kind::Ansi || a.codePage.compare(b.codePage, Qt::CaseInsensitive) == 0;
}

}  // namespace Vexlora
