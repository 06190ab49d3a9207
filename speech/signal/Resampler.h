// Streaming sample-rate conversion of mono 16-bit audio (soxr, high quality,
// no dither, so the same input always gives the same output). Feed blocks
// with process() as they come and call flush() once at the end to get the
// filter's tail; after flush() the resampler is ready for a new signal.
// Equal rates pass the samples through unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct soxr;

namespace Vexlora {

class Resampler {
 public:
  // Throws std::runtime_error for a rate that is not positive or when soxr
  // cannot be set up.
  Resampler(int inRate, int outRate);
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  int inRate() const { return inRate_; }
  // The rates are equal: process() only copies.
  bool passesThrough() const { return soxr_ == nullptr; }
  int outRate() const { return outRate_; }

  // Appends the output for these input samples to out. Part of the output
  // stays inside the filter until later input or flush().
  void process(const std::int16_t* samples, std::size_t count, std::vector<std::int16_t>& out);
  std::vector<std::int16_t> process(const std::int16_t* samples, std::size_t count);

  // Appends what is left inside the filter and readies it for a new signal.
  void flush(std::vector<std::int16_t>& out);
  std::vector<std::int16_t> flush();

 private:
  // One soxr_process loop; samples == nullptr flushes.
  void run(const std::int16_t* samples, std::size_t count, std::vector<std::int16_t>& out);

  int inRate_;
  int outRate_;
  ::soxr* soxr_ = nullptr;  // null when the rates are equal
};

}  // namespace Vexlora
