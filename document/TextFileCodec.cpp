// Text file bytes <-> document text: encodings, byte-order marks, line breaks.
#include "TextFileCodec.h"

#include <langinfo.h>
#include <locale.h>

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include "LineBreaks.h"
#include "UndecodableLines.h"
#include "Utf8Decoder.h"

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

bool isUtf8Encoding(const TextEncoding& encoding) {
  return encoding.kind == TextEncoding::Kind::Utf8 || (encoding.kind == TextEncoding::Kind::Ansi && isUtf8(encoding.codePage));
}

// Bytes without a mark, in every locale: UTF-8 when they are UTF-8 but for a
// few stray bytes or a character cut at the end, else the legacy code page:
// the locale's own, or GB18030 (the superset of every Chinese code page) in a
// UTF-8 locale. Text without any byte above ASCII is in the locale's code page,
// which Save then keeps.
DecodedText decodeUnmarked(QByteArrayView bytes, const TextEncoding& systemAnsi) {
  QByteArray legacy = systemAnsi.charsetName();
  const bool utf8System = isUtf8(legacy) || !QStringDecoder(legacy.constData()).isValid();
  if (utf8System) legacy = "GB18030";
  const Utf8Decoder::Scan scan = Utf8Decoder::scan(bytes);
  DecodedText result;
  if (Utf8Decoder::isUtf8WithFewStrayBytes(scan) || (utf8System && scan.isAscii())) {
    result.text = Utf8Decoder::decode(bytes, &result.undecodable);
    result.encoding = TextEncoding::ansi("UTF-8");
  } else {
    Decoding whole = decodeAs(legacy, bytes);
    // A few bytes the code page cannot decode: their lines are kept as read,
    // so an unchanged save writes the file back byte for byte.
    result.text = whole.valid ? std::move(whole.text) : UndecodableLines::decode(legacy, bytes, &result.undecodableLines);
    result.encoding = TextEncoding::ansi(legacy);
  }
  return result;
}

QByteArray encodeWith(QStringEncoder& encoder, QStringView text) { return QByteArray(encoder.encode(text)); }

// UTF-8 with the bytes a U+FFFD stood for when the file was read put back.
QByteArray encodeUtf8KeepingUndecodable(QStringView text, const QList<QByteArray>& undecodable) {
  QByteArray out;
  out.reserve(text.size() * 3);
  qsizetype from = 0, k = 0;
  for (qsizetype i = text.indexOf(QChar::ReplacementCharacter); i >= 0;
       i = text.indexOf(QChar::ReplacementCharacter, from)) {
    out += text.sliced(from, i - from).toUtf8();
    const QByteArray& raw = undecodable[k++];
    out += raw.isEmpty() ? QByteArray("\xEF\xBF\xBD") : raw;
    from = i + 1;
  }
  out += text.sliced(from).toUtf8();
  return out;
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
    result.text = Utf8Decoder::decode(view.sliced(3), &result.undecodable);
    result.encoding = TextEncoding::utf8();
  } else if (view.startsWith("\xFF\xFE")) {
    result.text = decodeAs("UTF-16LE", view.sliced(2)).text;
    result.encoding = TextEncoding::utf16LE();
  } else if (view.startsWith("\xFE\xFF")) {
    result.text = decodeAs("UTF-16BE", view.sliced(2)).text;
    result.encoding = TextEncoding::utf16BE();
  } else {
    result = decodeUnmarked(view, systemAnsi);
  }
  result.lineBreak = LineBreaks::styleOf(result.text, &result.mixedBreaks);
  result.text = LineBreaks::normalized(result.text, u"\r\n");
  return result;
}

QByteArray TextFileCodec::encode(const QString& text, const TextEncoding& encoding) {
  TextFileFormat format;
  format.encoding = encoding;
  return encode(text, format);
}

QByteArray TextFileCodec::encode(const QString& text, const TextFileFormat& format) {
  QString body;
  if (!format.mixedBreaks.isEmpty() && LineBreaks::count(text) == format.mixedBreaks.size())
    body = LineBreaks::withKinds(text, format.mixedBreaks);
  else
    body = format.lineBreak == LineBreak::CrLf ? text
                                               : LineBreaks::normalized(text, LineBreaks::characters(format.lineBreak));
  QByteArray out = format.encoding.byteOrderMark();
  if (!format.undecodable.isEmpty() && isUtf8Encoding(format.encoding) &&
      body.count(QChar::ReplacementCharacter) == format.undecodable.size()) {
    return out + encodeUtf8KeepingUndecodable(body, format.undecodable);
  }
  QStringEncoder encoder(format.encoding.charsetName().constData(), QStringConverter::Flag::Stateless);
  if (!encoder.isValid()) encoder = QStringEncoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  if (!format.undecodableLines.isEmpty() && format.encoding.kind == TextEncoding::Kind::Ansi && !isUtf8Encoding(format.encoding))
    return out + UndecodableLines::encode(encoder, body, format.undecodableLines);
  out += encodeWith(encoder, body);
  return out;
}

TextFileCodec::Unencodable TextFileCodec::unencodable(const QString& text, const TextFileFormat& format,
                                                      qsizetype examples) {
  // Lines written back as they were read need no character of the code page.
  if (format.undecodableLines.isEmpty()) return unencodable(text, format.encoding, examples);
  return unencodable(UndecodableLines::withoutKept(text, format.undecodableLines), format.encoding, examples);
}

TextFileCodec::Unencodable TextFileCodec::unencodable(const QString& text, const TextEncoding& encoding,
                                                      qsizetype examples) {
  Unencodable result;
  if (encoding.kind != TextEncoding::Kind::Ansi || isUtf8(encoding.codePage)) return result;
  const QByteArray charset = encoding.charsetName();
  if (!QStringEncoder(charset.constData()).isValid()) return result;
  // Held when it encodes without error and decodes back to itself (some of
  // Qt's own encoders replace without reporting it).
  const auto holds = [&charset](QStringView part) {
    QStringEncoder encoder(charset.constData(), QStringConverter::Flag::Stateless);
    QStringDecoder decoder(charset.constData(), QStringConverter::Flag::Stateless);
    const QByteArray bytes = encodeWith(encoder, part);
    const QString back = decoder.decode(bytes);
    return !encoder.hasError() && back == part;
  };
  if (holds(text)) return result;
  // Some character was replaced: find which, one character at a time.
  QHash<char32_t, bool> held;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype length = (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
    const QStringView character = QStringView(text).sliced(i, length);
    const char32_t code = length == 2 ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
    i += length;
    auto it = held.find(code);
    if (it == held.end()) {
      it = held.insert(code, holds(character));
      if (!it.value()) {
        ++result.distinct;
        if (result.examples.size() < examples) result.examples << character.toString();
      }
    }
    if (!it.value()) ++result.count;
  }
  return result;
}

}  // namespace Vexlora
