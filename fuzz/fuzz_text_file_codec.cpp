// Decodes arbitrary bytes as a text file in each legacy code page we handle,
// and checks what must hold for every file: the decoded text has only CR LF
// breaks, encoding it again never crashes, and a file that decoded cleanly
// (no replacement characters, breaks already CR LF) is written back byte for
// byte.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "TextFileCodec.h"

using Vexlora::TextEncoding;
using Vexlora::TextFileCodec;

namespace {

bool breaksAreCrLf(const QByteArray& bytes, const TextEncoding& enc) {
  // Only checked for byte-oriented encodings: a lone CR or LF byte means the
  // decoder had to change the breaks.
  if (enc.kind == TextEncoding::Kind::Utf16LE || enc.kind == TextEncoding::Kind::Utf16BE) return false;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')) return false;
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
  }
  return true;
}

void checkText(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')) std::abort();
    if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  static const TextEncoding systems[] = {TextEncoding::ansi("UTF-8"), TextEncoding::ansi("GB18030"),
                                         TextEncoding::ansi("BIG5")};
  for (const TextEncoding& system : systems) {
    const auto decoded = TextFileCodec::decode(bytes, system);
    checkText(decoded.text);
    const QByteArray again = TextFileCodec::encode(decoded.text, decoded.encoding);
    const bool clean = !decoded.text.contains(QChar::ReplacementCharacter) && breaksAreCrLf(bytes, decoded.encoding);
    // Big5 has characters that several byte sequences decode to; the Unicode
    // encodings and GB18030 map one to one.
    const bool bijective = decoded.encoding.kind != TextEncoding::Kind::Ansi || decoded.encoding.codePage != "BIG5";
    if (clean && bijective && again != bytes) std::abort();
  }
  return 0;
}
