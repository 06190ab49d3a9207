// Feeds arbitrary UTF-16 text (NULs, lone surrogates, any code point) to the
// engine's text preparation and script splitting, and checks the promises
// the synthesizers rely on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "PreparedText.h"
#include "ScriptRuns.h"

using namespace Vexlora::Engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string original(size / 2, u'\0');
  for (std::size_t i = 0; i < original.size(); ++i) original[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);

  const PreparedText text(original);
  // Code points: no NUL, no surrogate, all valid; positions increase and map
  // back into the original.
  std::uint32_t last = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text.codePoints()[i];
    if (c == 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) std::abort();
    const std::uint32_t pos = text.utf16Position(i);
    if ((i > 0 && pos <= last) || pos >= original.size()) std::abort();
    last = pos;
  }
  if (text.utf16Position(text.size()) != original.size()) std::abort();

  std::vector<std::uint32_t> offsets;
  const std::string utf8 = text.utf8(0, text.size(), &offsets);
  if (offsets.size() != text.size() + 1 || offsets.back() != utf8.size()) std::abort();
  if (utf8.find('\0') != std::string::npos) std::abort();

  const auto runs = splitScriptRuns(text.codePoints());
  std::size_t at = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (runs[i].begin != at || runs[i].end <= runs[i].begin) std::abort();
    if (i > 0 && runs[i].kind == runs[i - 1].kind) std::abort();
    at = runs[i].end;
  }
  if (at != text.size()) std::abort();
  return 0;
}
