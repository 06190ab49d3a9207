#include "Mp3FileEncoder.h"

#include <QString>

#include <stdexcept>
#include <string>

#include "OneLine.h"
#include "SoundFileDescriptorIo.h"
#include "SoundFileType.h"

namespace Vexlora {

namespace {

// LAME's quality setting runs from 0 (slowest search) to 9; 7 is its "fast"
// preset. Measured on synthetic speech it encodes 2.3 times as fast as the
// default 5, at the same size, without an audible difference; 9 does the
// same work as 7 in LAME 3.100.
constexpr int kLameQuality = 7;
// Variable bit rate at LAME's V5: about 40 kbit/s for our 16 kHz mono
// speech, and 16 % fewer instructions than a constant 48 kbit/s, because the
// search for each frame's bits stops as soon as the noise is masked instead
// of spending a fixed budget on pauses.
constexpr int kVbrQuality = 5;

[[noreturn]] void encoderFailed(const char* what, int code) {
  throw std::runtime_error(std::string("MP3 编码器出错（") + what + " " + std::to_string(code) + "）");
}

// LAME's worst case for a call that takes `frames` frames.
std::size_t roomFor(std::size_t frames) { return frames * 5 / 4 + 7200; }

}  // namespace

Mp3FileEncoder::Mp3FileEncoder(SoundFileDescriptorIo& io, int sampleRate, int channels, const SoundFileTags& tags)
    : io_(io), channels_(channels) {
  lame_ = lame_init();
  if (!lame_) throw std::runtime_error("MP3 编码器无法启动（内存不足）");
  lame_set_num_channels(lame_, channels);
  lame_set_in_samplerate(lame_, sampleRate);
  lame_set_out_samplerate(lame_, sampleRate);
  lame_set_mode(lame_, channels == 1 ? MONO : JOINT_STEREO);
  lame_set_VBR(lame_, vbr_mtrh);
  lame_set_VBR_quality(lame_, kVbrQuality);
  lame_set_quality(lame_, kLameQuality);
  // Short blocks answer sharp attacks in music (pre-echo); a synthetic voice
  // has few, and deciding on them every granule cost about 15 % of the encoding.
  lame_set_no_short_blocks(lame_, 1);
  lame_set_bWriteVbrTag(lame_, 1);
  // The tag is written here, before the first frame, so that the info frame's
  // place is known.
  lame_set_write_id3tag_automatic(lame_, 0);
  id3tag_init(lame_);
  setTags(tags);
  if (const int result = lame_init_params(lame_); result < 0) {
    lame_close(lame_);
    lame_ = nullptr;
    encoderFailed("lame_init_params", result);
  }
  const std::size_t tagBytes = lame_get_id3v2_tag(lame_, nullptr, 0);
  if (tagBytes > 0) {
    std::vector<unsigned char> tag(tagBytes);
    lame_get_id3v2_tag(lame_, tag.data(), tag.size());
    io_.append(tag.data(), tag.size());
  }
  infoFrameAt_ = std::int64_t(tagBytes);
}

Mp3FileEncoder::~Mp3FileEncoder() {
  if (lame_) lame_close(lame_);
}

void Mp3FileEncoder::setTags(const SoundFileTags& tags) {
  id3tag_add_v2(lame_);
  id3tag_v2_only(lame_);
  const auto set = [this](const char* frame, const QString& text) {
    const QString value = OneLine::of(text);
    if (value.isEmpty()) return;
    // UTF-16 with its byte-order mark, ended by a zero.
    std::u16string utf16 = u"\uFEFF" + value.toStdU16String();
    id3tag_set_textinfo_utf16(lame_, frame, reinterpret_cast<const unsigned short*>(utf16.c_str()));
  };
  set("TIT2", tags.title);
  set("TPE1", tags.artist);
  set("TALB", tags.album);
  if (tags.track > 0) id3tag_set_track(lame_, std::to_string(tags.track).c_str());
}

void Mp3FileEncoder::write(const std::int16_t* samples, std::size_t frames) {
  // LAME takes an int count; blocks of a few seconds keep the buffer small.
  constexpr std::size_t kBlock = 16384;
  for (std::size_t done = 0; done < frames;) {
    const std::size_t n = std::min(kBlock, frames - done);
    out_.resize(roomFor(n));
    const std::int16_t* block = samples + done * std::size_t(channels_);
    // The interleaved call is declared to take writable samples; it only reads them.
    const int bytes = channels_ == 1 ? lame_encode_buffer(lame_, block, nullptr, int(n), out_.data(), int(out_.size()))
                                     : lame_encode_buffer_interleaved(lame_, const_cast<std::int16_t*>(block), int(n),
                                                                      out_.data(), int(out_.size()));
    take(bytes);
    done += n;
  }
}

void Mp3FileEncoder::finish() {
  out_.resize(roomFor(0));
  take(lame_encode_flush(lame_, out_.data(), int(out_.size())));
  // The info frame, with the length and the encoder's delay, replaces the
  // empty frame LAME put first.
  unsigned char frame[2880];
  const std::size_t size = lame_get_lametag_frame(lame_, frame, sizeof frame);
  if (size > 0 && size <= sizeof frame) io_.overwrite(infoFrameAt_, frame, size);
}

void Mp3FileEncoder::take(int encodedBytes) {
  if (encodedBytes < 0) encoderFailed("lame_encode", encodedBytes);
  io_.append(out_.data(), std::size_t(encodedBytes));
}

}  // namespace Vexlora
