#pragma once

#include <QString>

#include "DecodedText.h"
#include "TextEncoding.h"

namespace Vexlora {

// Reading and writing whole text files. Failures throw std::runtime_error:
//   Cannot open file "<full path>". <system's reason>
//   Cannot create file "<full path>". <system's reason>
//   Text exceeds memo capacity            (more than kMemoCapacity characters)
class TextFile {
 public:
  // Reads the whole file, then decodes it with the system's legacy code page
  // as the fallback (TextFileCodec::decode).
  static DecodedText read(const QString& path);

  // Replaces the file with the encoding's mark and `text` (CR LF breaks, as
  // the document holds it). The file is written aside and swapped in at the
  // end: a failure leaves an existing file untouched.
  static void write(const QString& path, const QString& text, const TextEncoding& encoding);
};

}  // namespace Vexlora
