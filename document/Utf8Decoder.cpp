#include "Utf8Decoder.h"

#include <QStringDecoder>

namespace Vexlora {
namespace {

// A byte-order mark inside the data is a character of the text (the file's
// own mark is gone before this decoder sees the bytes).
QString fromUtf8(QByteArrayView bytes) {
  QStringDecoder decoder(QStringConverter::Utf8,
                         QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
  return decoder.decode(bytes);
}

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the well-formed sequence at p (1 for ASCII), or 0 when it is
// ill formed; then `piece` is the length of its maximal ill-formed piece, and
// `cut` tells whether the data ended inside a sequence that was well formed
// so far.
int sequenceAt(const unsigned char* p, qsizetype available, int& piece, bool& cut) {
  cut = false;
  const unsigned char lead = p[0];
  piece = 1;
  if (lead < 0x80) return 1;
  int length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;  // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    if (i >= available) {
      cut = true;
      return 0;
    }
    const unsigned char b = p[i];
    if (i == 1 ? (b < low || b > high) : !isContinuation(b)) return 0;
    piece = i + 1;
  }
  return length;
}

}  // namespace

Utf8Decoder::Scan Utf8Decoder::scan(QByteArrayView bytes) {
  Scan result;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype n = bytes.size();
  for (qsizetype i = 0; i < n;) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    int piece = 1;
    bool cut = false;
    const int length = sequenceAt(p + i, n - i, piece, cut);
    if (length > 0) {
      ++result.validMultiByte;
      result.matchedContinuations += length - 1;
      i += length;
    } else {
      if (cut && piece > 1)
        result.matchedContinuations += piece - 1;
      else
        ++result.invalid;
      i += piece;
    }
  }
  return result;
}

bool Utf8Decoder::isUtf8WithFewStrayBytes(const Scan& s) {
  return s.matchedContinuations > 0 && s.matchedContinuations >= 2 * s.invalid;
}

QString Utf8Decoder::decode(QByteArrayView bytes, QList<QByteArray>* undecodable) {
  if (bytes.isValidUtf8()) return fromUtf8(bytes);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype n = bytes.size();
  QString text;
  text.reserve(n);
  QList<QByteArray> pieces;
  qsizetype runStart = 0;  // start of the well-formed bytes not yet decoded
  for (qsizetype i = 0; i < n;) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    int piece = 1;
    bool cut = false;
    const int length = sequenceAt(p + i, n - i, piece, cut);
    if (length > 0) {
      if (length == 3 && p[i] == 0xEF && p[i + 1] == 0xBF && p[i + 2] == 0xBD) pieces.append(QByteArray());
      i += length;
      continue;
    }
    text += fromUtf8(bytes.sliced(runStart, i - runStart));
    text += QChar::ReplacementCharacter;
    pieces.append(QByteArray(bytes.data() + i, piece));
    i += piece;
    runStart = i;
  }
  text += fromUtf8(bytes.sliced(runStart));
  if (undecodable) *undecodable = std::move(pieces);
  return text;
}

}  // namespace Vexlora
