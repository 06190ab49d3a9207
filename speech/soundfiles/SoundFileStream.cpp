#include "SoundFileStream.h"

#include "AudioFormat.h"
#include "FileWriteQueue.h"
#include "SoundFileType.h"
#include "WavFileWriter.h"

namespace Vexlora {

SoundFileStream::SoundFileStream(QObject* parent) : QObject(parent), queue_(std::make_unique<FileWriteQueue>()) {}

// The queue drops an unfinished file and lets a completion under way finish.
SoundFileStream::~SoundFileStream() = default;

// The temporary file is created here, on the caller's thread, so that a
// folder that cannot take it is reported by open itself.
void SoundFileStream::open(const QString& fileName, const AudioFormat& format, const SoundFileTags& tags) {
  discard();
  timeline_ = {};
  const SoundFileType& type = SoundFileType::forFileName(fileName);
  queue_->open(std::make_unique<WavFileWriter>(fileName, format, type, tags));
}

void SoundFileStream::openDescriptor(int descriptor, const QString& name, const AudioFormat& format) {
  discard();
  timeline_ = {};
  queue_->open(std::make_unique<WavFileWriter>(descriptor, name, format));
}

// The stream is closed afterwards whether or not the commit succeeds: a
// failed commit has already removed its temporary file.
void SoundFileStream::close() { queue_->completeAndWait(); }

void SoundFileStream::discard() { queue_->discard(); }

bool SoundFileStream::isOpen() const { return queue_->isOpen(); }

void SoundFileStream::noteRequestBegin(int sampleRate) {
  if (timeline_.sampleRate <= 0) timeline_.sampleRate = sampleRate;
  requestRate_ = sampleRate;
  requestStart_ = timeline_.totalSamples;
}

void SoundFileStream::noteAudio(std::uint64_t count) { timeline_.totalSamples += onTimeline(count); }

void SoundFileStream::noteWord(std::uint64_t sampleOffset, int position, int length) {
  if (keepWordTimes_) timeline_.words.push_back({position, length, requestStart_ + onTimeline(sampleOffset)});
}

// Samples of the request in hand, counted at the timeline's rate (the same
// unless requests of voices with different rates share the file).
std::int64_t SoundFileStream::onTimeline(std::uint64_t samples) const {
  if (requestRate_ <= 0 || requestRate_ == timeline_.sampleRate) return static_cast<std::int64_t>(samples);
  return static_cast<std::int64_t>(samples * static_cast<std::uint64_t>(timeline_.sampleRate) /
                                   static_cast<std::uint64_t>(requestRate_));
}

}  // namespace Vexlora
