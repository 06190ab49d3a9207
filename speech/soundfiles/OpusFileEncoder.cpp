#include "OpusFileEncoder.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "OggOpusHeaders.h"
#include "SoundFileDescriptorIo.h"

namespace Vexlora {

namespace {

// Opus runs from 0 to 10; 10, libsndfile's choice, costs several times the
// time of a low setting, which a synthetic voice at 32 kbit/s per channel
// does not need. At this rate and bit rate libopus codes the voice in its
// transform mode, where 0 took half the time of 2 on our speech with the
// same size and a waveform as close to the input (15 against 14 dB).
// Telling it the signal is voice would switch to its speech coder, four
// times as slow for no gain a listener to a file would hear.
constexpr int kComplexity = 0;
// 60 ms, the longest frame a single Opus packet carries: the fewest packets
// and the least per-packet work for a file.
constexpr int kFrameMilliseconds = 60;
// The largest packet libopus makes for one frame at these rates, with room.
constexpr int kMaxPacketBytes = 4000;

[[noreturn]] void encoderFailed(const char* what, int code) {
  throw std::runtime_error(std::string("Opus 编码器出错（") + what + "：" + opus_strerror(code) + "）");
}

void check(int result, const char* what) {
  if (result != OPUS_OK) encoderFailed(what, result);
}

}  // namespace

OpusFileEncoder::OpusFileEncoder(SoundFileDescriptorIo& io, int sampleRate, int channels, int kbitsPerSecond,
                                 const SoundFileTags& tags)
    : io_(io),
      channels_(channels),
      frameSize_(sampleRate / 1000 * kFrameMilliseconds),
      to48k_(sampleRate > 0 ? 48000 / sampleRate : 0) {
  if (channels < 1 || channels > 2) encoderFailed("channels", OPUS_BAD_ARG);
  int error = OPUS_OK;
  encoder_ = opus_encoder_create(sampleRate, channels, OPUS_APPLICATION_AUDIO, &error);
  if (!encoder_) encoderFailed("opus_encoder_create", error);
  try {
    check(opus_encoder_ctl(encoder_, OPUS_SET_BITRATE(kbitsPerSecond * 1000)), "OPUS_SET_BITRATE");
    check(opus_encoder_ctl(encoder_, OPUS_SET_COMPLEXITY(kComplexity)), "OPUS_SET_COMPLEXITY");
    check(opus_encoder_ctl(encoder_, OPUS_GET_LOOKAHEAD(&preSkip_)), "OPUS_GET_LOOKAHEAD");
    // Any serial number will do for a file with one stream; a random one
    // keeps two files from looking like parts of one when chained.
    if (ogg_stream_init(&ogg_, int(QRandomGenerator::global()->generate() & 0x7fffffff)) != 0)
      throw std::runtime_error("Opus 编码器无法启动（内存不足）");
    oggReady_ = true;
    // Each header ends its own page, as players expect.
    QByteArray head = OggOpusHeaders::identification(channels, preSkip_ * to48k_, sampleRate);
    addPacket(reinterpret_cast<unsigned char*>(head.data()), std::size_t(head.size()), true, false, 0);
    writePages(true);
    QByteArray comments = OggOpusHeaders::comments(tags);
    addPacket(reinterpret_cast<unsigned char*>(comments.data()), std::size_t(comments.size()), false, false, 0);
    writePages(true);
  } catch (...) {
    if (oggReady_) ogg_stream_clear(&ogg_);
    opus_encoder_destroy(encoder_);
    encoder_ = nullptr;
    throw;
  }
  pending_.resize(std::size_t(frameSize_) * std::size_t(channels_));
  packet_.resize(kMaxPacketBytes);
}

OpusFileEncoder::~OpusFileEncoder() {
  if (oggReady_) ogg_stream_clear(&ogg_);
  if (encoder_) opus_encoder_destroy(encoder_);
}

void OpusFileEncoder::write(const std::int16_t* samples, std::size_t frames) {
  framesIn_ += std::int64_t(frames);
  while (frames > 0) {
    const std::size_t n = std::min(frames, std::size_t(frameSize_) - pendingFrames_);
    std::memcpy(pending_.data() + pendingFrames_ * std::size_t(channels_), samples,
                n * std::size_t(channels_) * sizeof(std::int16_t));
    pendingFrames_ += n;
    samples += n * std::size_t(channels_);
    frames -= n;
    if (pendingFrames_ == std::size_t(frameSize_)) encodeFrame(false);
  }
}

void OpusFileEncoder::finish() {
  // The encoder holds back its look-ahead: silence after the last sample
  // brings it out, and the stream's final position says where the speech
  // ends, so players drop the padding.
  const std::int64_t needed = preSkip_ + framesIn_;
  do {
    std::fill(pending_.begin() + std::ptrdiff_t(pendingFrames_ * std::size_t(channels_)), pending_.end(), 0);
    pendingFrames_ = std::size_t(frameSize_);
    encodeFrame((packets_ + 1) * frameSize_ >= needed);
  } while (packets_ * frameSize_ < needed);
  writePages(true);
}

void OpusFileEncoder::encodeFrame(bool last) {
  const opus_int32 bytes = opus_encode(encoder_, pending_.data(), frameSize_, packet_.data(), opus_int32(packet_.size()));
  if (bytes < 0) encoderFailed("opus_encode", bytes);
  pendingFrames_ = 0;
  ++packets_;
  const std::int64_t granule = last ? (preSkip_ + framesIn_) * to48k_ : packets_ * frameSize_ * to48k_;
  addPacket(packet_.data(), std::size_t(bytes), false, last, granule);
  writePages(false);
}

void OpusFileEncoder::addPacket(unsigned char* data, std::size_t size, bool first, bool last, std::int64_t granule) {
  ogg_packet packet{};
  packet.packet = data;  // libogg copies it
  packet.bytes = long(size);
  packet.b_o_s = first ? 1 : 0;
  packet.e_o_s = last ? 1 : 0;
  packet.granulepos = granule;
  packet.packetno = ogg_.packetno;
  if (ogg_stream_packetin(&ogg_, &packet) != 0) throw std::runtime_error("Opus 编码器无法写入数据页（内存不足）");
}

// A refused write is kept by the descriptor I/O, which the writer reports.
void OpusFileEncoder::writePages(bool all) {
  ogg_page page;
  while (all ? ogg_stream_flush(&ogg_, &page) : ogg_stream_pageout(&ogg_, &page)) {
    io_.append(page.header, std::size_t(page.header_len));
    io_.append(page.body, std::size_t(page.body_len));
  }
}

}  // namespace Vexlora
