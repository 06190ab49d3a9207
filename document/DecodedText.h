#pragma once

#include <QString>

#include "TextEncoding.h"

namespace Vexlora {

// A text file's content as the document holds it, and the encoding it was
// found in (which the next Save writes).
struct DecodedText {
  QString text;  // lines separated by "\r\n"
  TextEncoding encoding;
};

}  // namespace Vexlora
