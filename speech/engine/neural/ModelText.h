// The text a Chinese neural model is given for a piece of the request. Such a
// model reads characters through its own lexicon: digits it reads poorly or
// not at all, polyphones by its lexicon's words alone, and it knows nothing
// of the user's pronunciation dictionary. So the piece goes through our
// Mandarin reading first, and the model gets characters that say what that
// reading says:
// - a number expression is written out in characters as it is read
//   (2026年 → 二零二六年, 3.5% → 百分之三点五, 110 after 拨打 → 幺幺零);
// - a character our reading gives another syllable than its usual one (a
//   polyphone settled by context, or an entry of the user's dictionary) is
//   replaced by a common character whose usual reading is that syllable
//   (银行 → 银航, with 重庆<Tab>chong2 qing4 → 虫庆).
// Neutral tones and the tone changes of 一 and 不 are left to the model,
// which has its own rules for them; Latin words pass unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "OnnxMetadata.h"

namespace Vexlora::Engine {

class PhraseDictionary;

// Whether a model's metadata says it speaks Chinese (alone or among others).
bool speaksChinese(const OnnxMetadata& metadata);

// text[begin, end) as UTF-8 for a Chinese model, as described above. user
// may be null.
std::string chineseModelText(std::u32string_view text, std::size_t begin, std::size_t end, const PhraseDictionary* user);

// The common character whose usual reading is syllable ("hang2" → 航), or 0
// when there is none.
char32_t characterReadAs(std::string_view syllable);

}  // namespace Vexlora::Engine
