#include "FileOutput.h"

#include <QCoreApplication>
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "FileWriteQueue.h"
#include "SoundFileStream.h"
#include "SpeechFailure.h"

namespace Vexlora {

namespace {
// Audio the engine may send ahead of the disk: large enough that it never
// waits for a round trip, small enough that a slow disk holds the engine
// back instead of filling the memory.
constexpr double kAheadSeconds = 30.0;
// Samples gathered before they are handed over (about 6 s at 22 kHz), and
// for how long at most.
constexpr std::size_t kBlockBytes = 256 * 1024;
constexpr int kGatherMs = 50;

[[noreturn]] void notOpen() {
  throw SpeechFailure(SpeechError::OutputFile, QCoreApplication::translate("Vexlora::FileOutput", "无法写入声音文件：文件流没有打开"));
}
}  // namespace

FileOutput::FileOutput(QObject* parent) : SpeechOutput(parent) {
  gatherTimer_.setSingleShot(true);
  gatherTimer_.setInterval(kGatherMs);
  connect(&gatherTimer_, &QTimer::timeout, this, &FileOutput::handOver);
}

FileWriteQueue& FileOutput::queue() const {
  if (!queue_ || !queue_->hasFile()) notOpen();
  return *queue_;
}

void FileOutput::prepare(const SpeechRequest& request) {
  if (!request.file || !request.file->writeQueue().hasFile()) notOpen();
}

void FileOutput::beginStream(const SpeechRequest& request, int sampleRate) {
  if (!request.file) notOpen();
  handOver();
  follow(request.file->writeQueue());
  stream_ = request.stream;
  sampleRate_ = sampleRate;
  queue();
  file_ = request.file;
  file_->noteRequestBegin(sampleRate);
  writing_ = true;
  post(Event::Kind::Started);
}

void FileOutput::follow(FileWriteQueue& queue) {
  queue_ = &queue;
  connect(&queue, &FileWriteQueue::progressed, this, &FileOutput::onWritten, Qt::UniqueConnection);
  connect(&queue, &FileWriteQueue::writeFailed, this, &FileOutput::onWriteFailed, Qt::UniqueConnection);
}

void FileOutput::write(std::string_view samples, int volume) {
  queue();
  if (!gathered_.empty() && volume != gatheredVolume_) handOver();
  if (gathered_.empty()) gatherTimer_.start();
  gathered_.append(samples.data(), samples.size() / 2 * 2);
  gatheredVolume_ = volume;
  if (gathered_.size() >= kBlockBytes) handOver();
  if (file_) file_->noteAudio(samples.size() / 2);
}

void FileOutput::handOver() {
  gatherTimer_.stop();
  if (gathered_.empty()) return;
  std::string block;
  block.swap(gathered_);
  gathered_.reserve(kBlockBytes + 64 * 1024);
  if (!queue_) return;
  if (queue_->hasFile()) {
    queue_->writePcm(std::move(block), gatheredVolume_, sampleRate_);
    return;
  }
  // The file was let go of: its samples go nowhere, and nothing waits for them.
  for (Event& event : events_) {
    if (event.queue == queue_) event.after = std::min(event.after, queue_->handedOverBytes());
  }
  deliver();
}

void FileOutput::word(std::uint64_t sampleOffset, int position, int length) {
  // The file's timeline (for subtitles) counts what was handed over; the
  // word is reported once the audio before it is written.
  if (file_) file_->noteWord(sampleOffset, position, length);
  post(Event::Kind::Word, position, length);
}

void FileOutput::endStream() {
  handOver();
  post(Event::Kind::Ended);
  writing_ = false;
}

void FileOutput::clear() {
  // What was written so far still goes to the queue; the file is about to
  // be discarded or completed by whoever owns it.
  handOver();
  events_.clear();
  writing_ = false;
}

std::int64_t FileOutput::room(int sampleRate) const {
  const std::int64_t ahead = static_cast<std::int64_t>(kAheadSeconds * sampleRate) * 2;
  const std::int64_t waiting = (queue_ ? queue_->pendingBytes() : 0) + std::int64_t(gathered_.size());
  return std::max<std::int64_t>(0, ahead - waiting);
}

void FileOutput::post(Event::Kind kind, int position, int length) {
  // Due once the samples gathered before it are written too.
  const std::uint64_t after = (queue_ ? queue_->handedOverBytes() : 0) + gathered_.size();
  events_.push_back({kind, stream_, position, length, queue_, after});
  deliver();
}

// Reports, in order, the events whose audio is on its way to disk.
void FileOutput::deliver() {
  while (!events_.empty()) {
    const Event& next = events_.front();
    if (next.queue && next.queue->writtenBytes() < next.after) break;
    const Event event = next;
    events_.pop_front();
    switch (event.kind) {
      case Event::Kind::Started: emit streamStarted(event.stream); break;
      case Event::Kind::Word: emit wordReached(event.stream, event.position, event.length); break;
      case Event::Kind::Ended: emit streamEnded(event.stream); break;
    }
  }
}

void FileOutput::onWritten() {
  deliver();
  // Written audio made room for more.
  emit progressed();
}

void FileOutput::onWriteFailed(const QString& message) {
  // A failure of audio whose request was already dropped concerns nobody:
  // its file is being discarded.
  if (!writing_ && events_.empty()) return;
  events_.clear();
  writing_ = false;
  emit failed(message);
}

}  // namespace Vexlora
