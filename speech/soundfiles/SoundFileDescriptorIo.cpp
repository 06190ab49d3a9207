#include "SoundFileDescriptorIo.h"

#include "WriteFully.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Vexlora {

namespace {
SoundFileDescriptorIo& io(void* self) { return *static_cast<SoundFileDescriptorIo*>(self); }

// How much is written before the disk is asked to start on it.
constexpr std::int64_t kFlushBytes = 8 * 1024 * 1024;
}  // namespace

SNDFILE* SoundFileDescriptorIo::open(SF_INFO& info) {
  static SF_VIRTUAL_IO callbacks{&length, &seek, &read, &write, &tell};
  return sf_open_virtual(&callbacks, SFM_WRITE, &info, this);
}

void SoundFileDescriptorIo::fail(int error) {
  if (error_ == 0) error_ = error ? error : EIO;
}

sf_count_t SoundFileDescriptorIo::length(void* self) {
  struct stat st;
  if (::fstat(io(self).fd_, &st) != 0) {
    io(self).fail(errno);
    return -1;
  }
  return st.st_size;
}

sf_count_t SoundFileDescriptorIo::seek(sf_count_t offset, int whence, void* self) {
  const off_t at = ::lseek(io(self).fd_, offset, whence);
  if (at < 0) io(self).fail(errno);
  return at;
}

sf_count_t SoundFileDescriptorIo::read(void* data, sf_count_t count, void* self) {
  auto* p = static_cast<char*>(data);
  sf_count_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(io(self).fd_, p + done, static_cast<std::size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) io(self).fail(errno);
    if (n <= 0) break;
    done += n;
  }
  return done;
}

sf_count_t SoundFileDescriptorIo::write(const void* data, sf_count_t count, void* self) {
  return static_cast<sf_count_t>(io(self).put(data, static_cast<std::size_t>(count)));
}

std::size_t SoundFileDescriptorIo::put(const void* data, std::size_t size) {
  int error = 0;
  const std::size_t done = writeFully(fd_, data, size, &error);
  if (done < size) fail(error);
  unflushed_ += static_cast<std::int64_t>(done);
  if (unflushed_ >= kFlushBytes) {
    unflushed_ = 0;
    // Starts writing back what is not on its way yet, without waiting. Only
    // a head start: the fsync at the end still puts everything on disk and
    // reports what went wrong, so what this says is not looked at.
    [[maybe_unused]] const int started = ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
  }
  return done;
}

void SoundFileDescriptorIo::append(const void* data, std::size_t size) {
  if (error_ == 0) put(data, size);
}

void SoundFileDescriptorIo::overwrite(std::int64_t offset, const void* data, std::size_t size) {
  if (error_ != 0) return;
  const auto* p = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd_, p + done, size - done, off_t(offset) + off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail(n < 0 ? errno : ENOSPC);
      return;
    }
    done += std::size_t(n);
  }
}

sf_count_t SoundFileDescriptorIo::tell(void* self) {
  const off_t at = ::lseek(io(self).fd_, 0, SEEK_CUR);
  if (at < 0) io(self).fail(errno);
  return at;
}

}  // namespace Vexlora
