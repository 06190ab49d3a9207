/*
 * Reads the first 4096 bytes, walks the chunks to find "fmt " and "data", and builds a replacement
 * for the bytes before the data chunk, written back with one pwrite of the same length. A layout
 * it does not expect returns true with the file untouched; false is kept for a failed read or
 * write. Both calls pass offset 0 explicitly, so they do not depend on the descriptor's position.
 */
#include "WavPcmHeader.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Vexlora {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr std::size_t kHeaderScan = 4096;

std::uint32_t get32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t get16(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }
void put32(unsigned char* p, std::uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = (v >> (8 * i)) & 0xff; }
void put16(unsigned char* p, std::uint16_t v) { p[0] = v & 0xff; p[1] = v >> 8; }

}  // namespace

bool rewriteAsPlainPcmHeader(int fd) {
  std::vector<unsigned char> head(kHeaderScan);
  const ssize_t got = ::pread(fd, head.data(), head.size(), 0);
  if (got < 0) return false;
  const std::size_t size = static_cast<std::size_t>(got);
  if (size < 12 || std::memcmp(head.data(), "RIFF", 4) != 0 || std::memcmp(head.data() + 8, "WAVE", 4) != 0)
    return true;

  // Find "fmt " and "data".
  std::size_t pos = 12, fmt = 0, data = 0;
  while (pos + 8 <= size) {
    const std::uint32_t chunkSize = get32(head.data() + pos + 4);
    if (std::memcmp(head.data() + pos, "fmt ", 4) == 0) fmt = pos;
    if (std::memcmp(head.data() + pos, "data", 4) == 0) { data = pos; break; }
    // An odd-sized chunk is followed by a pad byte: size 5 advances 8 + 5 + 1 = 14.
    pos += 8 + chunkSize + (chunkSize & 1);
  }
  if (!fmt || !data || fmt + 8 + 16 > size) return true;
  if (get16(head.data() + fmt + 8) != kFormatExtensible) return true;

  // RIFF header, JUNK padding, 16-byte fmt, then the data chunk where it was.
  const std::size_t junkSize = data - 12 - 8 - (8 + 16);
  // With data at 80, junkSize is 80 - 44 = 36: JUNK takes bytes 12 to 55 and fmt 56 to 79. Below
  // 44 the unsigned subtraction has wrapped, so the result must be dropped here.
  if (data < 12 + 8 + 8 + 16 || junkSize % 2 != 0) return true;
  std::vector<unsigned char> out(data, 0);
  std::memcpy(out.data(), head.data(), 12);
  std::memcpy(out.data() + 12, "JUNK", 4);
  put32(out.data() + 16, static_cast<std::uint32_t>(junkSize));
  unsigned char* f = out.data() + 12 + 8 + junkSize;
  std::memcpy(f, "fmt ", 4);
  put32(f + 4, 16);
  put16(f + 8, kFormatPcm);
  std::memcpy(f + 10, head.data() + fmt + 10, 14);  // channels, rate, byte rate, block align, bits
  if (::pwrite(fd, out.data(), out.size(), 0) != static_cast<ssize_t>(out.size())) {
    if (errno == 0) errno = EIO;
    return false;
  }
  return true;
}

}  // namespace Vexlora
