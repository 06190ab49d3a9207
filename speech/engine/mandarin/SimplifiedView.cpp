#include "SimplifiedView.h"

namespace Vexlora::Engine {

std::u32string simplifiedView(std::u32string_view text) { return std::u32string(text); }

}  // namespace Vexlora::Engine
