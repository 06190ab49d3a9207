#include "TextFileCodec.h"

#include <langinfo.h>
#include <locale.h>

#include <QStringDecoder>
#include <QStringEncoder>

#include "LineBreaks.h"

namespace Vexlora {
namespace {

constexpr auto kDecoderFlags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

struct Decoding {
  QString text;
  bool valid = false;
};

bool isUnicodeCharset(const QByteArray& charset) {
  return charset.startsWith("UTF-8") || charset.startsWith("UTF-16") || charset == "UTF8";
}

Decoding decodeAs(const QByteArray& charset, QByteArrayView bytes) {
  QStringDecoder decoder(charset.constData(), kDecoderFlags);
  Decoding result;
  if (isUnicodeCharset(charset)) {
    result.text = decoder.decode(bytes);
  } else {
    // The legacy code pages go through ICU, which drops a multi-byte sequence
    // cut off at the end of the data without a trace, even when stateless.
    // A line feed after the data makes it report the cut sequence as a
    // replacement character like any other invalid byte; then it is removed.
    QByteArray terminated(bytes.data(), bytes.size());
    terminated.append('\n');
    result.text = decoder.decode(terminated);
    if (result.text.endsWith(u'\n')) result.text.chop(1);
  }
  result.valid = !decoder.hasError();
  return result;
}

bool isUtf8(const QByteArray& codePage) {
  return codePage.compare("UTF-8", Qt::CaseInsensitive) == 0 || codePage.compare("UTF8", Qt::CaseInsensitive) == 0;
}

// Bytes without a mark in a UTF-8 system: UTF-8 when they are valid UTF-8,
// else a legacy Chinese file in GB18030. When neither decodes cleanly, the
// one with fewer replacement characters wins (a UTF-8 file cut in the middle
// of a character stays UTF-8; a GBK file with a stray byte stays Chinese).
DecodedText decodeUnmarkedInUtf8System(QByteArrayView bytes) {
  if (bytes.isValidUtf8()) return {decodeAs("UTF-8", bytes).text, TextEncoding::ansi("UTF-8")};
  Decoding gb = decodeAs("GB18030", bytes);
  if (gb.valid) return {std::move(gb.text), TextEncoding::ansi("GB18030")};
  Decoding utf8 = decodeAs("UTF-8", bytes);
  if (utf8.text.count(QChar::ReplacementCharacter) < gb.text.count(QChar::ReplacementCharacter))
    return {std::move(utf8.text), TextEncoding::ansi("UTF-8")};
  return {std::move(gb.text), TextEncoding::ansi("GB18030")};
}

}  // namespace

TextEncoding TextFileCodec::systemAnsiEncoding() {
  // A private locale object: reads the environment like setlocale(LC_ALL, "")
  // without changing the process's locale.
  const locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr)) return TextEncoding::ansi("UTF-8");
  const QByteArray codeset = nl_langinfo_l(CODESET, loc);
  freelocale(loc);
  // The C/POSIX locale says ANSI_X3.4-1968 (ASCII), which cannot hold
  // Chinese: treat it as UTF-8 like every other modern system.
  if (codeset.isEmpty() || codeset == "ANSI_X3.4-1968" || codeset == "ASCII" || isUtf8(codeset))
    return TextEncoding::ansi("UTF-8");
  if (!QStringDecoder(codeset.constData()).isValid() || !QStringEncoder(codeset.constData()).isValid())
    return TextEncoding::ansi("UTF-8");
  return TextEncoding::ansi(codeset);
}

DecodedText TextFileCodec::decode(const QByteArray& bytes, const TextEncoding& systemAnsi) {
  DecodedText result;
  const QByteArrayView view(bytes);
  if (view.startsWith("\xEF\xBB\xBF")) {
    result = {decodeAs("UTF-8", view.sliced(3)).text, TextEncoding::utf8()};
  } else if (view.startsWith("\xFF\xFE")) {
    result = {decodeAs("UTF-16LE", view.sliced(2)).text, TextEncoding::utf16LE()};
  } else if (view.startsWith("\xFE\xFF")) {
    result = {decodeAs("UTF-16BE", view.sliced(2)).text, TextEncoding::utf16BE()};
  } else {
    const QByteArray codePage = systemAnsi.charsetName();
    if (isUtf8(codePage) || !QStringDecoder(codePage.constData()).isValid())
      result = decodeUnmarkedInUtf8System(view);
    else
      result = {decodeAs(codePage, view).text, TextEncoding::ansi(codePage)};
  }
  result.text = LineBreaks::normalized(result.text, u"\r\n");
  return result;
}

QByteArray TextFileCodec::encode(const QString& text, const TextEncoding& encoding) {
  QStringEncoder encoder(encoding.charsetName().constData(), QStringConverter::Flag::Stateless);
  if (!encoder.isValid()) encoder = QStringEncoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QByteArray out = encoding.byteOrderMark();
  out += QByteArray(encoder.encode(text));
  return out;
}

}  // namespace Vexlora
