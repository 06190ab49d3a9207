#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace Vexlora {

// How a text file separates its lines. A file without any line break is
// written with CR LF; a file that mixes kinds keeps each break's kind while
// the text has as many breaks as it had (TextFileFormat::mixedBreaks).
enum class LineBreak { CrLf, Lf, Cr };

// Line-break normalisation shared by the file codec and the text area helpers.
class LineBreaks {
 public:
  // `text` with every line break replaced by `lineBreak`: a CR LF pair is one
  // break, a lone CR and a lone LF are one break each (so LF CR is two).
  static QString normalized(const QString& text, QStringView lineBreak);

  // The kind every line break of `text` has; CrLf when they differ or there
  // are none. When they differ and `mixedKinds` is given, it gets the kind of
  // every break in order (see kindsOf).
  static LineBreak styleOf(QStringView text, QByteArray* mixedKinds = nullptr);
  // One byte per line break of `text`, in order: 'b' for CR LF, 'r' for a
  // lone CR, 'n' for a lone LF.
  static QByteArray kindsOf(QStringView text);
  // How many line breaks `text` has.
  static qsizetype count(QStringView text);
  // `text` with its n-th line break written as kinds[n] says; `kinds` has an
  // entry for every break of `text` (a text as kindsOf found it, or with the
  // same number of breaks).
  static QString withKinds(QStringView text, QByteArrayView kinds);
  // The characters of a line break of that kind.
  static QStringView characters(LineBreak lineBreak);
};

}  // namespace Vexlora
