// Traditional characters seen through their simplified forms, for reading
// only: 銀行 is looked up as 银行, 重慶 as 重庆. The view has exactly one code
// point per code point of the text, so every reading stays on the character
// it was found for; the text itself is never changed.
#pragma once

#include <string>
#include <string_view>

namespace Vexlora::Engine {

std::u32string simplifiedView(std::u32string_view text);

}  // namespace Vexlora::Engine
