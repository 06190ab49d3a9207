#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "LineBreaks.h"
#include "TextEncoding.h"
#include "UndecodableLines.h"

namespace Vexlora {

// How a text is written to a file: what the last Open found, and what Save
// writes.
struct TextFileFormat {
  TextEncoding encoding;
  LineBreak lineBreak = LineBreak::CrLf;
  // When a UTF-8 file had bytes that are not UTF-8: one entry per U+FFFD of
  // the text as read, the bytes it replaced (empty for a U+FFFD that was a
  // character of the file). Save writes them back in place of the U+FFFD
  // while the text still holds exactly as many.
  QList<QByteArray> undecodable;
  // When the file mixed kinds of line break: each break's kind in order
  // (LineBreaks::kindsOf). Save writes them back while the text still has as
  // many breaks; otherwise every break is CR LF.
  QByteArray mixedBreaks;
  // When a file in a legacy code page had bytes it cannot decode: the lines
  // holding them, as read (UndecodableLines). Save writes a line whose text
  // is unchanged back as those bytes.
  KeptLines undecodableLines;
};

// A text file's content as the document holds it, and the format it was
// found in (which the next Save writes).
struct DecodedText {
  QString text;  // lines separated by "\r\n"
  TextEncoding encoding;
  LineBreak lineBreak = LineBreak::CrLf;
  QList<QByteArray> undecodable;
  QByteArray mixedBreaks;
  KeptLines undecodableLines;

  TextFileFormat format() const { return {encoding, lineBreak, undecodable, mixedBreaks, undecodableLines}; }
};

}  // namespace Vexlora
