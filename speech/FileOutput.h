// Writes speech into the file stream each request was spoken to; events come
// as soon as the audio is written.
#pragma once

#include <QPointer>

#include "SpeechOutput.h"

namespace Vexlora {

class WavFileWriter;

class FileOutput : public SpeechOutput {
  Q_OBJECT
 public:
  using SpeechOutput::SpeechOutput;

  void prepare(const SpeechRequest& request) override;
  void beginStream(const SpeechRequest& request, int sampleRate) override;
  void write(const std::int16_t* samples, std::size_t count) override;
  void word(std::uint64_t sampleOffset, int position, int length) override;
  void endStream() override;
  void clear() override;
  bool isBusy() const override { return false; }
  std::int64_t room(int sampleRate) const override;
  SpeechError failureReason() const override { return SpeechError::OutputFile; }

 private:
  WavFileWriter& writer() const;

  QPointer<TSpFileStream> file_;
  int stream_ = 0;
  int sampleRate_ = 0;
};

}  // namespace Vexlora
