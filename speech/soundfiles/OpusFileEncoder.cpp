#include "OpusFileEncoder.h"

#include <QString>

#include <memory>
#include <stdexcept>

#include "OneLine.h"
#include "SoundFileDescriptorIo.h"
#include "SoundFileType.h"

namespace Vexlora {

namespace {

// Opus runs from 0 to 10; 10, libsndfile's choice, costs four times the
// time of 2, which a synthetic voice at 32 kbit/s per channel does not need.
constexpr int kComplexity = 2;

struct CommentsDeleter {
  void operator()(OggOpusComments* comments) const { ope_comments_destroy(comments); }
};

[[noreturn]] void encoderFailed(const char* what, int code) {
  throw std::runtime_error(std::string("Opus 编码器出错（") + what + "：" + ope_strerror(code) + "）");
}

}  // namespace

OpusFileEncoder::OpusFileEncoder(SoundFileDescriptorIo& io, int sampleRate, int channels, int kbitsPerSecond,
                                 const SoundFileTags& tags)
    : io_(io) {
  const std::unique_ptr<OggOpusComments, CommentsDeleter> comments(ope_comments_create());
  if (!comments) throw std::runtime_error("Opus 编码器无法启动（内存不足）");
  const auto add = [&comments](const char* name, const QString& text) {
    const QString value = OneLine::of(text);
    if (!value.isEmpty() && ope_comments_add(comments.get(), name, value.toUtf8().constData()) != OPE_OK)
      throw std::runtime_error("Opus 编码器无法写入标签");
  };
  add("TITLE", tags.title);
  add("ARTIST", tags.artist);
  add("ALBUM", tags.album);
  if (tags.track > 0) add("TRACKNUMBER", QString::number(tags.track));

  static const OpusEncCallbacks callbacks{&OpusFileEncoder::writePage, &OpusFileEncoder::closeStream};
  int error = OPE_OK;
  encoder_ = ope_encoder_create_callbacks(&callbacks, this, comments.get(), sampleRate, channels,
                                          channels > 2 ? 1 : 0, &error);
  if (!encoder_) encoderFailed("ope_encoder_create_callbacks", error);
  try {
    check(ope_encoder_ctl(encoder_, OPUS_SET_BITRATE(kbitsPerSecond * 1000 * channels)), "OPUS_SET_BITRATE");
    check(ope_encoder_ctl(encoder_, OPUS_SET_COMPLEXITY(kComplexity)), "OPUS_SET_COMPLEXITY");
    check(ope_encoder_ctl(encoder_, OPUS_SET_EXPERT_FRAME_DURATION(OPUS_FRAMESIZE_60_MS)), "OPUS_SET_EXPERT_FRAME_DURATION");
  } catch (...) {
    ope_encoder_destroy(encoder_);
    encoder_ = nullptr;
    throw;
  }
}

OpusFileEncoder::~OpusFileEncoder() {
  if (encoder_) ope_encoder_destroy(encoder_);
}

void OpusFileEncoder::write(const std::int16_t* samples, std::size_t frames) {
  constexpr std::size_t kBlock = 1 << 20;  // the call takes an int count
  for (std::size_t done = 0; done < frames; done += kBlock) {
    const int n = int(std::min(kBlock, frames - done));
    check(ope_encoder_write(encoder_, samples + done, n), "ope_encoder_write");
  }
}

void OpusFileEncoder::finish() { check(ope_encoder_drain(encoder_), "ope_encoder_drain"); }

void OpusFileEncoder::check(int result, const char* what) {
  if (result != OPE_OK) encoderFailed(what, result);
}

// A refused write is kept by the descriptor I/O, which the writer reports;
// the encoder goes on, so that its own state stays consistent.
int OpusFileEncoder::writePage(void* self, const unsigned char* data, opus_int32 size) {
  static_cast<OpusFileEncoder*>(self)->io_.append(data, std::size_t(size));
  return 0;
}

// The descriptor belongs to the writer, which closes it.
int OpusFileEncoder::closeStream(void*) { return 0; }

}  // namespace Vexlora
