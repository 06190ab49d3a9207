/*
 * Locates the user's pronunciation file from the environment and puts an example there when none
 * exists. An empty path means no place was found, and createIfMissing() refuses it. A file already
 * there is left as it is.
 */
#include "UserDictionaryFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace Vexlora::Engine::UserDictionaryFile {

std::string defaultPath() {
  if (const char* path = std::getenv("VEXLORA_DICTIONARY"); path && *path) return path;
  std::string config;
  // A relative value is passed over: "conf" with HOME=/home/u gives /home/u/.config.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    config = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    config = std::string(home) + "/.config";
  } else {
    return {};
  }
  return config + "/vexlora/pronunciations.txt";
}

std::string exampleText() {
  // Each line starts with #, so a new file holds comments only.
  return "# Vexlora 读音词典\n"
         "#\n"
         "# 这里的读音优先于程序自己的读法，保存后下一次朗读即生效，无需重启。\n"
         "# 每行一个词：先写词，再按 Tab 键，再写拼音，音节之间用空格隔开，\n"
         "# 声调写在音节后面：1 阴平、2 阳平、3 上声、4 去声、5 轻声；ü 写作 v。\n"
         "# 以 # 开头的行是注释。去掉下面例子前面的 # 就能使用。\n"
         "#\n"
         "#重庆\tchong2 qing4\n"
         "#银行\tyin2 hang2\n"
         "#绿林\tlu4 lin2\n"
         "#张小凡\tzhang1 xiao3 fan2\n";
}

bool createIfMissing(const std::string& path) {
  std::error_code error;
  if (path.empty()) return false;
  if (std::filesystem::exists(path, error)) return true;
  // A failure needs no check here: without the folder the stream below cannot open, and flush()
  // reports that.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  // Written under another name and moved into place: never a half-written file.
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << exampleText();
    // Flushing before the rename brings out buffered write errors, such as a full disk, while the
    // final name is still untouched.
    if (!out.flush()) return false;
  }
  std::filesystem::rename(temporary, path, error);
  if (error) std::filesystem::remove(temporary, error);
  return !error;
}

}  // namespace Vexlora::Engine::UserDictionaryFile
