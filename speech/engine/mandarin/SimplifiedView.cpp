#include "SimplifiedView.h"

#include <opencc.h>

#include <mutex>
#include <string>
#include <unordered_map>

#include "PreparedText.h"
#include "WordSegmenter.h"

namespace Vexlora::Engine {

namespace {

// OpenCC's traditional→simplified conversion (phrases first, then single
// characters), opened on first use. Without its data the text is read as
// written: traditional characters still get their own readings.
class Converter {
 public:
  static Converter& instance() {
    static Converter converter;
    return converter;
  }
  ~Converter() {
    if (handle_ != reinterpret_cast<opencc_t>(-1)) opencc_close(handle_);
  }

  // utf8 converted, or empty when OpenCC is not there.
  std::string convert(const std::string& utf8) {
    const std::lock_guard lock(mutex_);
    return convertLocked(utf8);
  }

  // Whether any character of text is written differently in simplified
  // Chinese. Each character is asked about once; simplified text, by far
  // the most common, then costs a table lookup per character.
  bool anyTraditional(std::u32string_view text) {
    const std::lock_guard lock(mutex_);
    bool any = false;
    for (const char32_t c : text) {
      if (!isHanCharacter(c)) continue;
      auto found = traditional_.find(c);
      if (found == traditional_.end()) {
        std::string utf8;
        appendUtf8(utf8, c);
        const std::u32string converted = decodeUtf8(convertLocked(utf8));
        found = traditional_.emplace(c, c == U'著' || (converted.size() == 1 && converted[0] != c)).first;
      }
      any = any || found->second;
    }
    return any;
  }

 private:
  std::string convertLocked(const std::string& utf8) {
    if (handle_ == reinterpret_cast<opencc_t>(-1)) return {};
    char* out = opencc_convert_utf8(handle_, utf8.data(), utf8.size());
    if (!out) return {};
    std::string result(out);
    opencc_convert_utf8_free(out);
    return result;
  }

  Converter() : handle_(opencc_open(OPENCC_DEFAULT_CONFIG_TRAD_TO_SIMP)) {}
  std::mutex mutex_;
  opencc_t handle_;
  std::unordered_map<char32_t, bool> traditional_;
};

std::string utf8Of(std::u32string_view text) {
  std::string utf8;
  utf8.reserve(text.size() * 3);
  for (const char32_t c : text) appendUtf8(utf8, c);
  return utf8;
}

// Traditional text writes 着 (zhe, zháo, zhuó) as 著, which simplified text
// keeps for zhù (著名, 显著); OpenCC leaves both as 著.
void separateZhu(std::u32string& view) {
  constexpr std::u32string_view kZhuAfter = U"名作称述者录";
  constexpr std::u32string_view kZhuBefore = U"显卓名编原专土论巨遗译合新昭";
  for (std::size_t i = 0; i < view.size(); ++i) {
    if (view[i] != U'著') continue;
    const bool zhu = (i + 1 < view.size() && kZhuAfter.find(view[i + 1]) != std::u32string_view::npos) ||
                     (i > 0 && kZhuBefore.find(view[i - 1]) != std::u32string_view::npos);
    if (!zhu) view[i] = U'着';
  }
}

// Only Han characters change: anything else keeps its place and value.
void keepHanOnly(std::u32string_view text, std::u32string& view) {
  for (std::size_t i = 0; i < view.size(); ++i) {
    if (!isHanCharacter(text[i]) || !isHanCharacter(view[i])) view[i] = text[i];
  }
}

}  // namespace

std::u32string simplifiedView(std::u32string_view text) {
  if (!Converter::instance().anyTraditional(text)) return std::u32string(text);

  std::u32string view = decodeUtf8(Converter::instance().convert(utf8Of(text)));
  if (view.size() == text.size()) {
    keepHanOnly(text, view);
    separateZhu(view);
    return view;
  }
  // A phrase changed its length: convert character by character instead,
  // which keeps every reading on its own character.
  view.assign(text);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!isHanCharacter(text[i])) continue;
    const std::u32string one = decodeUtf8(Converter::instance().convert(utf8Of(text.substr(i, 1))));
    if (one.size() == 1 && isHanCharacter(one[0])) view[i] = one[0];
  }
  separateZhu(view);
  return view;
}

}  // namespace Vexlora::Engine
