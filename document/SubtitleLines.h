// Cuts a text into the lines of its subtitles: one line per sentence, and a
// sentence too long to read at a glance cut again after its commas,
// semicolons or colons, and a part still too long between words or, in
// Chinese, anywhere. Each line is a span of the text, so the words heard
// can be found in it by their positions.
#pragma once

#include <QString>
#include <vector>

namespace Vexlora {

struct TextSpan {
  qsizetype start = 0;   // in UTF-16 units
  qsizetype length = 0;
  qsizetype end() const { return start + length; }
};

class SubtitleLines {
 public:
  // The widest a line is made when its sentence can be cut: a Chinese
  // character counts 2, a Latin letter 1, so about 20 characters of Chinese
  // or 40 of English.
  static constexpr int kMaxWidth = 40;

  // The lines of `text` in order, without the blanks around them. A
  // sentence ends at 。！？…, at . ! ? before a blank, and at every line
  // break; the closing quotes and brackets after its mark belong to it.
  // Lines holding no letter or digit (a row of dashes) are left out.
  static std::vector<TextSpan> of(const QString& text);
  // How wide `text` is on screen, in the units of kMaxWidth.
  static int width(QStringView text);
  // The line's text as it is shown: on one line, control characters as
  // blanks and runs of blanks as one space (OneLine).
  static QString display(const QString& text, const TextSpan& line);
};

}  // namespace Vexlora
