// A file stream's writing, done on a thread of its own: the samples (with
// their resampling and conversion), the final flush, fsync and rename of
// the sound file. The owner's thread (the window's) only hands over blocks
// and hears back, queued, how far the writing got and how it ended, so a
// disk that is slow or a file of gigabytes being put on disk never holds it
// up. Work is done in the order it was handed over.
#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vexlora {

class WavFileWriter;

class FileWriteQueue : public QObject {
  Q_OBJECT
 public:
  explicit FileWriteQueue(QObject* parent = nullptr);
  // A file still open is dropped; a completion under way is let finish, so
  // a file whose audio is all written still reaches its name. Joins the
  // thread.
  ~FileWriteQueue() override;

  // Takes over a newly created file; one still open is dropped first.
  void open(std::unique_ptr<WavFileWriter> writer);
  // The open file, for direct use on the owner's thread by callers that
  // hand nothing to the queue (small tools, tests); null when none.
  WavFileWriter* writer() const;
  // A file is taken over and neither completed nor dropped yet (it may have
  // failed: its next use reports why).
  bool hasFile() const;
  // hasFile() and the file has not failed.
  bool isOpen() const;

  // Appends mono samples recorded at sampleRate. A write error comes back
  // as writeFailed, once per file; later blocks of that file are dropped.
  void write(std::vector<std::int16_t> samples, int sampleRate);
  // The same for little-endian 16-bit samples as the engine sends them,
  // converted and scaled to volume (0..100) on the thread.
  void writePcm(std::string samples, int volume, int sampleRate);
  // Bytes of samples handed over and not written yet.
  std::int64_t pendingBytes() const { return std::int64_t(handedOver_ - written_); }
  // Counts of sample bytes handed over and written since the queue began.
  std::uint64_t handedOverBytes() const { return handedOver_; }
  std::uint64_t writtenBytes() const { return written_; }

  // Completes the file under its name after everything handed over, without
  // waiting; completed reports the outcome with the ticket returned here
  // (unique among all queues; 0 when there is no file). The queue no longer
  // has the file (hasFile() is false).
  std::uint64_t complete();
  // Completes the file and waits for it, for callers without an event loop
  // to return to (command line, tests). Throws the file's failure. Waits for
  // a completion already under way; does nothing without a file.
  void completeAndWait();
  // Drops the file: the temporary file is removed at once and the target
  // stays as it was. Never waits: when the thread is busy with the file, it
  // lets go of it there. A completion under way is abandoned unless the file
  // has already taken its name.
  void discard();

 signals:
  // Blocks were written (writtenBytes() grew).
  void progressed();
  void writeFailed(const QString& message);
  // The outcome of complete(): ok, or the message why the file could not be
  // completed (its temporary file is then removed). Not ok with an empty
  // message: the completion was abandoned by discard(). `ticket` is the one
  // complete() returned, so that a listener can tell a late outcome of a
  // completion it gave up from that of the one it waits for.
  void completed(bool ok, const QString& message, quint64 ticket);

 private:
  struct File;
  // Runs task on the thread, after everything handed over before.
  void post(std::function<void()> task);
  // Hands over `bytes` of samples that `samples` makes on the thread.
  void writeBlock(std::uint64_t bytes, std::function<std::vector<std::int16_t>()> samples, int sampleRate);
  // Drops file: its temporary file is removed at once, and the writer is
  // closed here when the thread is not using it, else there.
  void abandon(const std::shared_ptr<File>& file);

  QThread thread_;
  QObject* worker_;  // lives on thread_; the tasks run in its context
  std::shared_ptr<File> file_;        // open, taking samples
  std::shared_ptr<File> completing_;  // handed over by complete(), not reported yet
  std::uint64_t handedOver_ = 0;
  std::uint64_t written_ = 0;
};

}  // namespace Vexlora
