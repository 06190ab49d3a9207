// libsndfile writing to a file descriptor through callbacks of ours, so that
// a write the system refuses is never lost: libsndfile's encoders (MP3, Ogg,
// Opus, FLAC) go on after a short write and report success, which left a
// cut-off file under its final name when the disk filled up. The first
// refusal is kept here, and the writer checks it after every call. Our own
// encoders (MP3, Opus) write through it as well.
// The data is put on its way to the disk as it is written, so that the
// fsync before the rename does not wait for gigabytes at the end.
#pragma once

#include <sndfile.h>

#include <cstddef>
#include <cstdint>

namespace Vexlora {

class SoundFileDescriptorIo {
 public:
  explicit SoundFileDescriptorIo(int fd) : fd_(fd) {}

  // Opens the descriptor for writing through this object, which must outlive
  // the returned handle.
  SNDFILE* open(SF_INFO& info);
  // The errno of the first read, write or seek that failed; 0 while none has.
  int error() const { return error_; }

  // For encoders of our own that write their bytes themselves: appends at
  // the end, or replaces bytes already written (a header completed at the
  // end). A refusal is kept as for libsndfile's writes.
  void append(const void* data, std::size_t size);
  void overwrite(std::int64_t offset, const void* data, std::size_t size);

 private:
  static sf_count_t length(void* self);
  static sf_count_t seek(sf_count_t offset, int whence, void* self);
  static sf_count_t read(void* data, sf_count_t count, void* self);
  static sf_count_t write(const void* data, sf_count_t count, void* self);
  static sf_count_t tell(void* self);
  void fail(int error);
  std::size_t put(const void* data, std::size_t size);

  int fd_;
  int error_ = 0;
  std::int64_t unflushed_ = 0;  // bytes written since the disk was last asked to catch up
};

}  // namespace Vexlora
