// Writes mono 16-bit speech into a sound file of a chosen format (WAV, or a
// compressed type: MP3, Ogg Vorbis, Opus, FLAC), resampled and converted as
// needed, through a temporary file beside the target that replaces the target
// in one step only when complete. A writer may be handed from one thread to
// another (FileWriteQueue), but is used by one at a time.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <cstddef>
#include <memory>

namespace Vexlora {

struct AudioFormat;
class SoundFileType;
struct SoundFileTags;

class WavFileWriter {
 public:
  // Creates the temporary file. Throws when it cannot be created (folder
  // missing or not writable).
  WavFileWriter(const QString& targetFileName, const AudioFormat& format);
  // The same for a file of the given type; the format's rate and channels
  // apply (Opus moves the rate to one it takes), and a compressed file gets
  // the tags.
  WavFileWriter(const QString& targetFileName, const AudioFormat& format, const SoundFileType& type,
                const SoundFileTags& tags);
  // Streams the WAV file to an open descriptor (standard output) as it is
  // rendered: no temporary file, no rename, the descriptor is not closed.
  // The header's sizes are filled in at the end only where the descriptor
  // can seek; a pipe gets the largest sizes, as streaming players expect.
  // `name` is what messages call it.
  WavFileWriter(int descriptor, const QString& name, const AudioFormat& format);
  ~WavFileWriter();  // discards when neither commit() nor discard() ran
  WavFileWriter(const WavFileWriter&) = delete;
  WavFileWriter& operator=(const WavFileWriter&) = delete;

  // Appends mono samples recorded at sampleRate (any rate; it may change
  // between calls). Throws on a write error (full disk...).
  void write(const std::int16_t* samples, std::size_t count, int sampleRate);
  // Flushes the resampler, completes the header and renames the temporary
  // file over the target. Throws on failure; the target is then untouched
  // and the temporary file removed.
  void commit();
  // commit() that gives up, as discard() does, when `abandoned` is set
  // before the data is put on disk or before the rename; returns false then.
  bool commitUnless(const std::atomic<bool>& abandoned);
  // Removes the temporary file; the target is untouched.
  void discard();

  bool isOpen() const;
  QString targetFileName() const;
  QString temporaryFileName() const;
  std::uint64_t framesWritten() const;  // in the file's own rate

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace Vexlora
