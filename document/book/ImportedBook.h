// What importing a book gives the program: its title, its plain text
// paragraph by paragraph in reading order, and its own table of contents.
#pragma once

#include <QString>

#include "BookChapter.h"

namespace Vexlora {

struct ImportedBook {
  QString title;  // from the book's metadata; empty when it names none
  // One paragraph per line, separated by "\n". A chapter's position is an
  // index into this text, which is also its position in the text area.
  QString text;
  BookChapters chapters;  // in reading order
};

}  // namespace Vexlora
