/*
 * Finds the user's pronunciation dictionary, creates it with commented examples when it is
 * missing, and reads it up to a size limit. The path from defaultPath may be empty, which
 * createIfMissing answers with false. Reading throws on failure, while creating reports through
 * its result.
 */
#include "UserDictionaryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace Vexlora::Engine::UserDictionaryFile {

// A relative XDG_CONFIG_HOME is passed over in favour of HOME: with HOME=/home/u the result is
// /home/u/.config/vexlora/pronunciations.txt.
std::string defaultPath() {
  if (const char* path = std::getenv("VEXLORA_DICTIONARY"); path && *path) return path;
  std::string config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    config = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    config = std::string(home) + "/.config";
  } else {
    return {};
  }
  return config + "/vexlora/pronunciations.txt";
}

// Every line starts with #, so a newly created file changes no reading.
std::string exampleText() {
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

std::string readRegularFile(const std::string& path, std::size_t maxBytes) {
  // O_NONBLOCK keeps the open from hanging on a named pipe without a writer; fstat then refuses
  // it, checking the very file that was opened.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("无法读取读音词典");
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw std::runtime_error("读音词典不是普通文件，没有读取");
  }
  std::string content(maxBytes, '\0');
  std::size_t got = 0;
  // A read may return fewer bytes than asked, so it repeats until the end of the file or maxBytes;
  // anything beyond that is left out without an error.
  while (got < maxBytes) {
    const ssize_t n = ::read(fd, content.data() + got, maxBytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      throw std::runtime_error("无法读取读音词典");
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  content.resize(got);
  return content;
}

bool createIfMissing(const std::string& path) {
  std::error_code error;
  if (path.empty()) return false;
  if (std::filesystem::exists(path, error)) return true;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  // Written under another name and moved into place: never a half-written file.
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << exampleText();
    // Flushing here brings a failed open or a full disk to light before the rename.
    if (!out.flush()) return false;
  }
  std::filesystem::rename(temporary, path, error);
  if (error) std::filesystem::remove(temporary, error);
  return !error;
}

}  // namespace Vexlora::Engine::UserDictionaryFile
