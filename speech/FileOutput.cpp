/*
 * Passes one request's audio and events on to the file stream the request names. beginStream()
 * fixes the stream, its number and the sample rate, and write() and word() use them until
 * endStream() or clear() lets the stream go. The QPointer turns null if the stream is deleted in
 * between, so writer() checks it again on each call.
 */
#include "FileOutput.h"

#include <stdexcept>

#include "WavFileWriter.h"

namespace Vexlora {

namespace {
// Audio the engine may send ahead of the writer: large enough that it never
// waits for a round trip.
constexpr double kAheadSeconds = 30.0;
}  // namespace

WavFileWriter& FileOutput::writer() const {
  if (!file_ || !file_->writer()) throw std::runtime_error("无法写入声音文件：文件流没有打开");
  return *file_->writer();
}

void FileOutput::prepare(const SpeechRequest& request) {
  if (!request.file || !request.file->writer()) throw std::runtime_error("无法写入声音文件：文件流没有打开");
}

void FileOutput::beginStream(const SpeechRequest& request, int sampleRate) {
  file_ = request.file;
  stream_ = request.stream;
  sampleRate_ = sampleRate;
  // Called only for its check: a closed or deleted stream throws here, before the timeline changes
  // or streamStarted goes out.
  writer();
  file_->noteRequestBegin(sampleRate);
  emit streamStarted(stream_);
}

void FileOutput::write(const std::int16_t* samples, std::size_t count) {
  writer().write(samples, count, sampleRate_);
  // Counted only after the write succeeded, so a failed write does not move the timeline.
  file_->noteAudio(count);
}

void FileOutput::word(std::uint64_t sampleOffset, int position, int length) {
  if (file_) file_->noteWord(sampleOffset, position, length);
  emit wordReached(stream_, position, length);
}

void FileOutput::endStream() {
  file_.clear();
  emit streamEnded(stream_);
}

void FileOutput::clear() { file_.clear(); }

std::int64_t FileOutput::room(int sampleRate) const {
  // Two bytes for each 16-bit sample: at 22050 Hz this is 30 * 22050 * 2 = 1323000.
  return static_cast<std::int64_t>(kAheadSeconds * sampleRate) * 2;
}

}  // namespace Vexlora
