#pragma once

#include <QString>

#include "DecodedText.h"
#include "TextEncoding.h"

namespace Vexlora {

// Reading and writing whole text files. Failures throw std::runtime_error:
//   Cannot open file "<full path>". <system's reason, in Chinese>
//   Cannot create file "<full path>". <system's reason, in Chinese>
//   Text exceeds memo capacity. <why>     (more than kMemoCapacity characters,
//                                          line breaks counted as in the file)
class TextFile {
 public:
  // Throws the error read() would give for a path that is missing or is not
  // a regular file (a folder, a FIFO, a device), without opening it.
  static void requireRegularFile(const QString& path);

  // Reads the whole file (regular files only; the open never waits), then
  // decodes it with the system's legacy code page
  // as the fallback (TextFileCodec::decode).
  static DecodedText read(const QString& path);

  // Replaces the file with the encoding's mark and `text` (CR LF breaks, as
  // the document holds it). The file is written aside and swapped in at the
  // end: a failure leaves an existing file untouched.
  // A target that OutputTarget refuses (a device, a pipe, a folder, a
  // read-only file) is left alone; a symbolic link is kept and the file it
  // leads to replaced.
  static void write(const QString& path, const QString& text, const TextEncoding& encoding);
  // The same in a file format: its encoding, line breaks and the bytes of a
  // UTF-8 file that were not UTF-8 (TextFileCodec::encode).
  static void write(const QString& path, const QString& text, const TextFileFormat& format);
};

}  // namespace Vexlora
