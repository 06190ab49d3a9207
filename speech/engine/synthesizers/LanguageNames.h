// Chinese names of the languages espeak-ng speaks, for the voice list.
#pragma once

#include <string>
#include <string_view>

namespace Vexlora::Engine {

// The Chinese name for an espeak-ng voice, looked up by the file part of its
// identifier ("gmw/en-US" -> "英语（美国）"); espeak's own name (underscores
// as spaces) when the table has none.
std::string chineseLanguageName(std::string_view identifier, std::string_view espeakName);

}  // namespace Vexlora::Engine
