#include "VoiceInstaller.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "AbandonedInstallations.h"
#include "OnnxMetadata.h"
#include "SystemErrorReason.h"
#include "VoiceFolderLayout.h"

namespace Vexlora::Engine {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error("无法安装语音包：" + message); }

std::string systemError(const std::string& what, const fs::path& path) {
  return what + "“" + path.string() + "”失败（" + systemErrorReason(errno) + "）";
}

// Room left for the voice: the free space of the voices folder's disk, less
// a margin for everything else that writes there meanwhile.
constexpr std::uint64_t kSpareBytes = 64ull << 20;
std::uint64_t roomFor(const fs::path& folder) {
  struct statvfs disk {};
  if (::statvfs(folder.c_str(), &disk) != 0) return UINT64_MAX;  // not known: the writes will tell
  const std::uint64_t free = std::uint64_t(disk.f_bavail) * disk.f_frsize;
  return free > kSpareBytes ? free - kSpareBytes : 0;
}

std::string megabytes(std::uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB"; }

// The components of a member's path, or a failure for any path that could
// leave the folder it is unpacked into.
std::vector<std::string> safeComponents(const std::string& path) {
  if (path.empty()) fail("压缩包里有没有名字的文件");
  if (path[0] == '/') fail("压缩包里有绝对路径“" + path + "”");
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string part = path.substr(start, slash - start);
    if (part == "..") fail("压缩包里的路径“" + path + "”指向包外");
    if (!part.empty() && part != ".") parts.push_back(part);
    start = slash + 1;
  }
  return parts;
}

std::string joined(const std::vector<std::string>& parts, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < parts.size(); ++i) out += (out.empty() ? "" : "/") + parts[i];
  return out;
}

// Writes the voice into a fresh folder that only this installation knows;
// removes it again unless the voice was moved into place.
class Staging {
 public:
  Staging(const fs::path& voicesFolder, const VoiceInstallLimits& limits, const VoiceInstallProgress& progress)
      : limits_(limits), progress_(progress) {
    std::error_code ec;
    fs::create_directories(voicesFolder, ec);
    // Folders left by an installation that never finished go first.
    removeAbandonedInstallations(voicesFolder.string());
    std::string pattern = (voicesFolder / (std::string(kInstallingPrefix) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) fail(systemError("创建文件夹", voicesFolder));
    root_ = pattern;
    // Held until the folder is gone: a start meanwhile leaves it alone.
    lock_ = lockInstallationFolder(root_.string());
    room_ = roomFor(voicesFolder);
  }
  ~Staging() {
    std::error_code ec;
    fs::remove_all(root_, ec);
    if (lock_ >= 0) ::close(lock_);
  }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

  const fs::path& root() const { return root_; }

  void entry(const std::vector<std::string>& parts, bool directory) {
    if (++entries_ > limits_.maxEntries) fail("文件太多");
    if (parts.empty()) return;
    // Only this installation writes here and it makes no links, so every
    // folder on the way is one it made itself.
    fs::path path = root_;
    for (std::size_t i = 0; i + (directory ? 0 : 1) < parts.size(); ++i) {
      path /= parts[i];
      if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) fail(systemError("创建文件夹", path));
    }
    if (directory) {
      folders_.insert(joined(parts, 0));
    } else {
      files_.push_back(parts);
    }
  }

  // A regular file of the declared size, written through write().
  int openFile(const std::vector<std::string>& parts, std::int64_t declared) {
    if (declared < 0) fail("压缩包里“" + joined(parts, 0) + "”的大小不明");
    const auto size = static_cast<std::uint64_t>(declared);
    if (size > limits_.maxFileBytes) fail("“" + joined(parts, 0) + "”太大（" + std::to_string(size >> 20) + " MB）");
    if (size > limits_.maxTotalBytes - std::min(declaredTotal_, limits_.maxTotalBytes)) fail("语音包太大");
    if (size > room_ - std::min(declaredTotal_, room_)) {
      fail("磁盘空间不足：语音包解压后至少要 " + megabytes(declaredTotal_ + size) + "，语音文件夹所在的磁盘只剩 " +
           megabytes(room_ + kSpareBytes));
    }
    declaredTotal_ += size;
    entry(parts, false);
    const fs::path path = root_ / joined(parts, 0);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) fail(systemError("写入", path));
    fileLimit_ = size;
    fileWritten_ = 0;
    fileName_ = joined(parts, 0);
    return fd;
  }

  void write(int fd, const char* data, std::size_t n) {
    // An archive may hold more than its header declared: count what comes.
    fileWritten_ += n;
    written_ += n;
    if (fileWritten_ > fileLimit_) fail("压缩包里的文件比声明的大");
    while (n > 0) {
      const ssize_t w = ::write(fd, data, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) fail("写入失败（" + systemErrorReason(errno) + "）");
      data += w;
      n -= static_cast<std::size_t>(w);
    }
    if (progress_ && !progress_(written_)) fail("已取消");
  }

  void close(int fd) {
    if (::close(fd) != 0) fail("写入失败（" + systemErrorReason(errno) + "）");
    // Fewer bytes than declared: a cut archive, or a sparse member whose
    // data is not there.
    if (fileWritten_ != fileLimit_) fail("压缩包里的“" + fileName_ + "”比声明的小（压缩包已损坏或不完整）");
  }

  // An archive unpacks into one folder of its own (vits-zh-aishell3/...);
  // one holding the files themselves takes the archive's name. The folder
  // the voice's files are in: {} or {that one folder}.
  std::vector<std::string> voiceRoot() const {
    std::set<std::string> tops;
    bool fileOnTop = false;
    for (const auto& f : files_) {
      tops.insert(f[0]);
      fileOnTop = fileOnTop || f.size() == 1;
    }
    for (const std::string& d : folders_) tops.insert(d.substr(0, d.find('/')));
    if (tops.size() == 1 && !fileOnTop) return {*tops.begin()};
    return {};
  }

  // Checks the layout and moves the voice into voicesFolder/<name>.
  fs::path finish(const fs::path& voicesFolder, const std::string& fallbackName) {
    const std::vector<std::string> root = voiceRoot();
    const bool nested = !root.empty();
    std::set<std::string> tops(root.begin(), root.end());
    std::vector<std::string> relative;
    for (const auto& f : files_) relative.push_back(joined(f, nested ? 1 : 0));
    if (!recogniseVoiceFolder(relative)) {
      fail("里面不是可识别的语音模型（需要 VITS/Piper、Matcha、Kokoro 或 MeloTTS 模型的 .onnx、tokens.txt 及其词典或 espeak-ng-data）");
    }
    const std::string name = nested ? *tops.begin() : fallbackName;
    if (name.empty() || name[0] == '.') fail("语音包的名字“" + name + "”不能用作文件夹名");
    const fs::path source = nested ? root_ / name : root_;
    // What the voice list would refuse is not installed: its metadata must
    // read as the engine reads it.
    const std::string model = recogniseVoiceFolder(relative)->model;
    try {
      readOnnxMetadata((source / model).string());
    } catch (const std::runtime_error& e) {
      fail("模型文件“" + model + "”无法使用：" + e.what());
    }
    const fs::path target = voicesFolder / name;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target, ec))) fail("已经安装了同名的语音“" + name + "”");
    // The same file system: a rename puts the whole voice in place at once.
    if (::rename(source.c_str(), target.c_str()) != 0) fail(systemError("移动到", target));
    return target;
  }

 private:
  fs::path root_;
  VoiceInstallLimits limits_;
  VoiceInstallProgress progress_;
  std::uint64_t entries_ = 0;
  std::uint64_t declaredTotal_ = 0;
  std::uint64_t written_ = 0;
  std::uint64_t fileLimit_ = 0;
  std::uint64_t fileWritten_ = 0;
  std::string fileName_;
  int lock_ = -1;
  std::uint64_t room_ = UINT64_MAX;
  std::set<std::string> folders_;
  std::vector<std::vector<std::string>> files_;
};

// "vits-zh-aishell3.tar.bz2" → "vits-zh-aishell3".
std::string archiveName(const fs::path& archive) {
  std::string name = archive.filename().string();
  for (const char* ext : {".tar.bz2", ".tbz2", ".tar.gz", ".tgz", ".tar.xz", ".txz", ".tar"}) {
    const std::string e = ext;
    if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) {
      return name.substr(0, name.size() - e.size());
    }
  }
  return name;
}

void unpackArchive(const fs::path& archivePath, Staging& staging) {
  std::unique_ptr<archive, decltype(&archive_read_free)> a(archive_read_new(), &archive_read_free);
  archive_read_support_filter_bzip2(a.get());
  archive_read_support_filter_gzip(a.get());
  archive_read_support_filter_xz(a.get());
  archive_read_support_format_tar(a.get());
  // libarchive's own words are English: they go to the log, not to the user.
  auto broken = [&a](const std::string& what) {
    const char* why = archive_error_string(a.get());
    if (why) std::fprintf(stderr, "vexlora: libarchive: %s\n", why);
    fail(what);
  };
  if (archive_read_open_filename(a.get(), archivePath.c_str(), 1 << 16) != ARCHIVE_OK) {
    broken("压缩包“" + archivePath.filename().string() + "”无法读取，可能已损坏或不完整");
  }
  std::vector<char> buffer(1 << 16);
  for (;;) {
    archive_entry* entry = nullptr;
    const int r = archive_read_next_header(a.get(), &entry);
    if (r == ARCHIVE_EOF) break;
    if (r < ARCHIVE_WARN) broken("压缩包已损坏或不完整");
    const char* name = archive_entry_pathname(entry);
    const std::vector<std::string> parts = safeComponents(name ? name : "");
    if (archive_entry_hardlink(entry) || archive_entry_symlink(entry)) fail("压缩包里有链接“" + std::string(name) + "”");
    switch (archive_entry_filetype(entry)) {
      case AE_IFDIR:
        staging.entry(parts, true);
        continue;
      case AE_IFREG:
        break;
      default:
        fail("压缩包里有特殊文件“" + std::string(name) + "”");
    }
    if (parts.empty()) fail("压缩包里有没有名字的文件");
    const int fd = staging.openFile(parts, archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1);
    // A sparse member is mostly holes the archive does not hold: no model
    // is published that way, and its declared size says nothing.
    if (archive_entry_sparse_count(entry) > 0) {
      ::close(fd);
      fail("压缩包里的“" + joined(parts, 0) + "”是稀疏文件，无法安装");
    }
    try {
      for (;;) {
        const la_ssize_t n = archive_read_data(a.get(), buffer.data(), buffer.size());
        if (n == 0) break;
        if (n < 0) broken("压缩包已损坏或不完整");
        staging.write(fd, buffer.data(), static_cast<std::size_t>(n));
      }
    } catch (...) {
      ::close(fd);
      throw;
    }
    staging.close(fd);
  }
}

void copyFile(const fs::path& from, const std::vector<std::string>& parts, Staging& staging, std::vector<char>& buffer) {
  std::error_code ec;
  std::ifstream in(from, std::ios::binary);
  if (!in) fail("无法读取“" + from.string() + "”");
  const int fd = staging.openFile(parts, static_cast<std::int64_t>(fs::file_size(from, ec)));
  try {
    while (in) {
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      if (in.gcount() > 0) staging.write(fd, buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) fail("无法读取“" + from.string() + "”");
  } catch (...) {
    ::close(fd);
    throw;
  }
  staging.close(fd);
}

void copyFolder(const fs::path& folder, Staging& staging) {
  std::error_code ec;
  std::vector<char> buffer(1 << 16);
  fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec);
  if (ec) fail("无法读取文件夹“" + folder.string() + "”");
  for (const fs::directory_entry& e : it) {
    const std::vector<std::string> parts = safeComponents(e.path().lexically_relative(folder).generic_string());
    const fs::file_status status = e.symlink_status(ec);
    if (fs::is_symlink(status)) fail("文件夹里有链接“" + e.path().string() + "”");
    if (fs::is_directory(status)) {
      staging.entry(parts, true);
      continue;
    }
    if (!fs::is_regular_file(status)) fail("文件夹里有特殊文件“" + e.path().string() + "”");
    copyFile(e.path(), parts, staging, buffer);
  }
}

// Single files that go into the voice's folder beside the source's files.
void addExtraFiles(const std::vector<std::string>& extraFiles, Staging& staging) {
  std::vector<char> buffer(1 << 16);
  for (const std::string& extra : extraFiles) {
    std::error_code ec;
    const fs::path path(extra);
    if (!fs::is_regular_file(fs::symlink_status(path, ec))) fail("找不到文件“" + extra + "”");
    std::vector<std::string> parts = staging.voiceRoot();
    parts.push_back(path.filename().string());
    copyFile(path, parts, staging, buffer);
  }
}

}  // namespace

std::string installVoice(const std::string& source, const std::string& voicesFolder, const VoiceInstallLimits& limits,
                         const VoiceInstallProgress& progress, const std::vector<std::string>& extraFiles) {
  std::error_code ec;
  const fs::path from = fs::absolute(source, ec);
  const fs::file_status status = fs::status(from, ec);
  if (!fs::exists(status)) fail("找不到“" + source + "”");
  Staging staging(voicesFolder, limits, progress);
  if (fs::is_directory(status)) {
    copyFolder(from, staging);
    addExtraFiles(extraFiles, staging);
    return staging.finish(voicesFolder, from.filename().string()).string();
  }
  unpackArchive(from, staging);
  addExtraFiles(extraFiles, staging);
  return staging.finish(voicesFolder, archiveName(from)).string();
}

std::string userVoicesFolder() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && *dataHome) return std::string(dataHome) + "/vexlora/voices";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.local/share/vexlora/voices";
}

}  // namespace Vexlora::Engine
