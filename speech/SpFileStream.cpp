#include "SpeechLib_TLB.h"
#include "FileWriteQueue.h"
#include "SoundFileType.h"
#include "WavFileWriter.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

struct AudioFormat {
  int code;
  int sampleRate;
  int bitsPerSample;
  int channels;
};

// The SpeechAudioFormatType codes a file stream can write.
constexpr AudioFormat kAudioFormats[] = {
    {16, 16000, 8, 1},  {17, 16000, 8, 2},  {18, 16000, 16, 1}, {19, 16000, 16, 2}, {22, 22050, 16, 1},
    {23, 22050, 16, 2}, {30, 32000, 16, 1}, {31, 32000, 16, 2}, {34, 44100, 16, 1}, {35, 44100, 16, 2},
};

const AudioFormat& audioFormat(int code) {
  const auto it = std::find_if(std::begin(kAudioFormats), std::end(kAudioFormats),
                               [code](const AudioFormat& f) { return f.code == code; });
  if (it == std::end(kAudioFormats)) throw std::runtime_error("不支持的音频格式：" + std::to_string(code));
  return *it;
}

}  // namespace

void ISpeechAudioFormat::setType(int code) { type_ = audioFormat(code).code; }
int ISpeechAudioFormat::sampleRate() const { return audioFormat(type_).sampleRate; }
int ISpeechAudioFormat::bitsPerSample() const { return audioFormat(type_).bitsPerSample; }
int ISpeechAudioFormat::channels() const { return audioFormat(type_).channels; }

TSpFileStream::TSpFileStream(QObject* parent)
    : QObject(parent), queue_(std::make_unique<Vexlora::FileWriteQueue>()) {}

// The queue drops an unfinished file and lets a completion under way finish.
TSpFileStream::~TSpFileStream() = default;

// The temporary file is created here, on the caller's thread, so that a
// folder that cannot take it is reported by Open itself.
void TSpFileStream::Open(const QString& fileName, int mode, bool /*doEvents*/) {
  if (mode != SSFMCreateForWrite) throw std::runtime_error("不支持的文件打开方式：" + std::to_string(mode));
  Discard();
  fileName_ = fileName;
  timeline_ = {};
  const Vexlora::SoundFileType& type = Vexlora::SoundFileType::forFileName(fileName);
  queue_->open(std::make_unique<Vexlora::WavFileWriter>(fileName, format_, type, tags_));
}

void TSpFileStream::OpenDescriptor(int descriptor, const QString& name) {
  Discard();
  fileName_ = name;
  timeline_ = {};
  queue_->open(std::make_unique<Vexlora::WavFileWriter>(descriptor, name, format_));
}

// The stream is closed afterwards whether or not the commit succeeds: a
// failed commit has already removed its temporary file.
void TSpFileStream::Close() { queue_->completeAndWait(); }

void TSpFileStream::Discard() { queue_->discard(); }

bool TSpFileStream::isOpen() const { return queue_->isOpen(); }

Vexlora::WavFileWriter* TSpFileStream::writer() const { return queue_->writer(); }

void TSpFileStream::noteRequestBegin(int sampleRate) {
  if (timeline_.sampleRate <= 0) timeline_.sampleRate = sampleRate;
  requestRate_ = sampleRate;
  requestStart_ = timeline_.totalSamples;
}

void TSpFileStream::noteAudio(std::uint64_t count) { timeline_.totalSamples += onTimeline(count); }

void TSpFileStream::noteWord(std::uint64_t sampleOffset, int position, int length) {
  if (keepWordTimes_) timeline_.words.push_back({position, length, requestStart_ + onTimeline(sampleOffset)});
}

// Samples of the request in hand, counted at the timeline's rate (the same
// unless requests of voices with different rates share the file).
std::int64_t TSpFileStream::onTimeline(std::uint64_t samples) const {
  if (requestRate_ <= 0 || requestRate_ == timeline_.sampleRate) return static_cast<std::int64_t>(samples);
  return static_cast<std::int64_t>(samples * static_cast<std::uint64_t>(timeline_.sampleRate) /
                                   static_cast<std::uint64_t>(requestRate_));
}
