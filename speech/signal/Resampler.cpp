/*
 * Wraps one soxr stream, which exists only when the two rates differ; a null handle means copying.
 * Both process() and flush() go through run(), which appends to the caller's vector, and the
 * overloads returning a vector wrap the appending ones.
 */
#include "Resampler.h"

#include <soxr.h>

#include <stdexcept>
#include <string>

namespace Vexlora {

Resampler::Resampler(int inRate, int outRate) : inRate_(inRate), outRate_(outRate) {
  if (inRate <= 0 || outRate <= 0)
    throw std::runtime_error("无效的采样率：" + std::to_string(inRate) + " → " + std::to_string(outRate));
  if (inRate == outRate) return;
  soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  io.flags |= SOXR_NO_DITHER;
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  soxr_error_t error = nullptr;
  soxr_ = soxr_create(inRate, outRate, 1, &error, &io, &quality, nullptr);
  if (error || !soxr_) {
    // The destructor does not run when a constructor throws, so the handle is released here;
    // soxr_delete accepts null.
    soxr_delete(soxr_);
    throw std::runtime_error(std::string("无法创建重采样器：") + soxr_strerror(error));
  }
}

Resampler::~Resampler() { soxr_delete(soxr_); }

void Resampler::process(const std::int16_t* samples, std::size_t count, std::vector<std::int16_t>& out) {
  // An empty block may come with a null pointer, which run() would take for a flush, ending the
  // signal early.
  if (count == 0) return;
  if (!soxr_) {
    out.insert(out.end(), samples, samples + count);
    return;
  }
  run(samples, count, out);
}

std::vector<std::int16_t> Resampler::process(const std::int16_t* samples, std::size_t count) {
  std::vector<std::int16_t> out;
  process(samples, count, out);
  return out;
}

void Resampler::flush(std::vector<std::int16_t>& out) {
  if (!soxr_) return;
  run(nullptr, 0, out);
  // The null input has told soxr that the signal ended; clearing is what lets it accept a new one.
  if (soxr_error_t error = soxr_clear(soxr_))
    throw std::runtime_error(std::string("重采样失败：") + error);
}

std::vector<std::int16_t> Resampler::flush() {
  std::vector<std::int16_t> out;
  flush(out);
  return out;
}

// For 2205 samples from 22050 to 16000 Hz the room is 1600 + 1024 = 2624; a flush has count 0 and
// takes 1024 at a time.
void Resampler::run(const std::int16_t* samples, std::size_t count, std::vector<std::int16_t>& out) {
  // Room for this block's share of output plus some of the filter's delay.
  // With input: go on while input is left or the room was filled up. When
  // flushing: go on until nothing more comes out.
  const std::size_t room = count * std::size_t(outRate_) / std::size_t(inRate_) + 1024;
  std::size_t used = 0;
  for (;;) {
    const std::size_t start = out.size();
    out.resize(start + room);
    std::size_t idone = 0, odone = 0;
    const soxr_error_t error =
        samples ? soxr_process(soxr_, samples + used, count - used, &idone, out.data() + start, room, &odone)
                : soxr_process(soxr_, nullptr, 0, nullptr, out.data() + start, room, &odone);
    // Cut back to what soxr produced before the error check, so out never keeps unfilled room.
    out.resize(start + odone);
    if (error) throw std::runtime_error(std::string("重采样失败：") + error);
    used += idone;
    if (samples ? used >= count && odone < room : odone == 0) break;
  }
}

}  // namespace Vexlora
