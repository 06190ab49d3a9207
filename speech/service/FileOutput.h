// Writes speech into the file stream each request was spoken to. The
// samples go to the stream's write queue (its own thread); a request's
// start, words and end are reported once the audio before them is written,
// and the engine may run only a bounded stretch ahead of the disk.
#pragma once

#include <QPointer>
#include <QTimer>
#include <deque>
#include <string>

#include "SpeechOutput.h"

namespace Vexlora {

class FileWriteQueue;
class SoundFileStream;

class FileOutput : public SpeechOutput {
  Q_OBJECT
 public:
  explicit FileOutput(QObject* parent = nullptr);

  void prepare(const SpeechRequest& request) override;
  void beginStream(const SpeechRequest& request, int sampleRate) override;
  void write(std::string_view samples, int volume) override;
  void word(std::uint64_t sampleOffset, int position, int length) override;
  void endStream() override;
  void clear() override;
  bool isBusy() const override { return !events_.empty(); }
  std::int64_t room(int sampleRate) const override;
  SpeechError failureReason() const override { return SpeechError::OutputFile; }

 private:
  // A request's start, word or end, due once its queue has written `after`
  // bytes.
  struct Event {
    enum class Kind { Started, Word, Ended } kind;
    int stream;
    int position = 0;
    int length = 0;
    QPointer<FileWriteQueue> queue;
    std::uint64_t after = 0;
  };
  FileWriteQueue& queue() const;
  void follow(FileWriteQueue& queue);
  void post(Event::Kind kind, int position = 0, int length = 0);
  // Hands the samples gathered so far to the queue.
  void handOver();
  void deliver();
  void onWritten();
  void onWriteFailed(const QString& message);

  QPointer<FileWriteQueue> queue_;  // of the request being written, or the last one
  QPointer<SoundFileStream> file_;   // its stream, whose word timeline is kept here
  bool writing_ = false;            // from beginStream to endStream or clear
  int stream_ = 0;
  int sampleRate_ = 0;
  std::deque<Event> events_;
  // Samples not handed over yet: the engine's chunks are small (0.1 to 1 s),
  // and each block handed over costs two thread wake-ups, so they go in
  // blocks of a few seconds, or after a moment when the engine is slow (a
  // neural voice), so that words and progress keep coming.
  std::string gathered_;
  int gatheredVolume_ = 0;
  QTimer gatherTimer_;
};

}  // namespace Vexlora
