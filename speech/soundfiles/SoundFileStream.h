// One sound file that speech is written into, as the speech service sees
// it: the write queue that puts it on disk on a thread of its own, and the
// timeline of where the words written into it are heard. The window's file
// stream owns one and hands it to the service when speech is sent there; a
// request holds it weakly, so a stream destroyed meanwhile ends its requests
// instead of being written into.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

#include "SoundFileType.h"
#include "WordTiming.h"

namespace Vexlora {

struct AudioFormat;
class FileWriteQueue;

class SoundFileStream : public QObject {
  Q_OBJECT
 public:
  explicit SoundFileStream(QObject* parent = nullptr);
  // Drops an unfinished file; a completion under way is let finish.
  ~SoundFileStream() override;

  // Creates the temporary file beside fileName, of the type its extension
  // asks for, dropping a file still open. Throws when the folder cannot take
  // it or the extension is none of a sound file.
  void open(const QString& fileName, const AudioFormat& format, const SoundFileTags& tags);
  // Streams a WAV file to an open descriptor; `name` is what messages call it.
  void openDescriptor(int descriptor, const QString& name, const AudioFormat& format);
  // Completes the file under its name and waits for it; throws on failure.
  void close();
  // Drops the file without waiting; the target is left as it was.
  void discard();
  bool isOpen() const;

  void setKeepWordTimes(bool keep) { keepWordTimes_ = keep; }
  const WordTimeline& wordTimeline() const { return timeline_; }
  // What the file channel notes as it renders a request into the file: the
  // request begins, audio is written, a word is reached (sampleOffset from
  // the request's start).
  void noteRequestBegin(int sampleRate);
  void noteAudio(std::uint64_t count);
  void noteWord(std::uint64_t sampleOffset, int position, int length);

  FileWriteQueue& writeQueue() const { return *queue_; }

 private:
  std::int64_t onTimeline(std::uint64_t samples) const;

  std::unique_ptr<FileWriteQueue> queue_;
  bool keepWordTimes_ = false;
  WordTimeline timeline_;
  int requestRate_ = 0;
  std::int64_t requestStart_ = 0;  // on the timeline
};

}  // namespace Vexlora
