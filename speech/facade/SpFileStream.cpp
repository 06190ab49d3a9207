/*
 * Hands the stream's calls on to the SoundFileStream it owns; of the format only the code is
 * stored, and rate, bits and channels are looked up from it when asked for.
 */
#include "SpeechLib_TLB.h"

#include <stdexcept>
#include <string>

#include "AudioFormat.h"
#include "SoundFileStream.h"

using Vexlora::AudioFormat;

// The lookup comes before the assignment, so a code it throws for leaves the earlier format in
// place.
void ISpeechAudioFormat::setType(int code) { type_ = AudioFormat::ofCode(code).code; }
int ISpeechAudioFormat::sampleRate() const { return AudioFormat::ofCode(type_).sampleRate; }
int ISpeechAudioFormat::bitsPerSample() const { return AudioFormat::ofCode(type_).bitsPerSample; }
int ISpeechAudioFormat::channels() const { return AudioFormat::ofCode(type_).channels; }

TSpFileStream::TSpFileStream(QObject* parent)
    : QObject(parent), file_(std::make_unique<Vexlora::SoundFileStream>()) {}

TSpFileStream::~TSpFileStream() = default;

void TSpFileStream::Open(const QString& fileName, int mode, bool /*doEvents*/) {
  if (mode != SSFMCreateForWrite) throw std::runtime_error("不支持的文件打开方式：" + std::to_string(mode));
  // Dropped before the new file is opened: an Open that fails afterwards does not bring the
  // previous unfinished file back.
  file_->discard();
  fileName_ = fileName;
  file_->open(fileName, AudioFormat::ofCode(format_.Type()), tags_);
}

void TSpFileStream::OpenDescriptor(int descriptor, const QString& name) {
  file_->discard();
  fileName_ = name;
  // No tags are passed, since they go into compressed files and this is WAV.
  file_->openDescriptor(descriptor, name, AudioFormat::ofCode(format_.Type()));
}

void TSpFileStream::Close() { file_->close(); }
void TSpFileStream::Discard() { file_->discard(); }
bool TSpFileStream::isOpen() const { return file_->isOpen(); }

void TSpFileStream::setKeepWordTimes(bool keep) { file_->setKeepWordTimes(keep); }
const Vexlora::WordTimeline& TSpFileStream::wordTimeline() const { return file_->wordTimeline(); }
