// The ordinary ideograph a CJK radical character stands for (U+2F00 ⼀ is
// 一, U+2EDB ⻛ is 风). Common CJK fonts share one glyph between a radical and
// its ideograph, and PDFs made with them put the radical in their text layer:
// read aloud as a radical's name, or not at all, the text would be wrong.
#pragma once

#include <QString>

namespace Vexlora {

class RadicalIdeographs {
 public:
  // `text` with every radical that has an equivalent ideograph replaced by it.
  static QString replace(QString text);

  struct Row {
    char16_t radical;
    char16_t ideograph;
  };

 private:
  static const Row kTable[];  // sorted by radical (RadicalIdeographTable.cpp, generated)
  static const int kRows;
};

}  // namespace Vexlora
