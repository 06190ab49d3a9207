/*
 * Builds the two Ogg Opus header packets as byte arrays, appending each field in order through
 * little-endian helpers; nothing is kept between calls.
 */
#include "OggOpusHeaders.h"

#include <QByteArray>
#include <QString>

#include <opus/opus.h>

#include "OneLine.h"
#include "SoundFileType.h"

namespace Vexlora::OggOpusHeaders {

namespace {

void put16(QByteArray& out, std::uint32_t value) {
  out.append(char(value & 0xff));
  out.append(char((value >> 8) & 0xff));
}

// Low half first keeps the whole value little-endian: 48000 (0x0000BB80) becomes 80 BB 00 00.
void put32(QByteArray& out, std::uint32_t value) {
  put16(out, value & 0xffff);
  put16(out, value >> 16);
}

// A length-prefixed string, as the comment header keeps its vendor and each
// comment.
void putString(QByteArray& out, const QByteArray& text) {
  put32(out, std::uint32_t(text.size()));
  out.append(text);
}

}  // namespace

// The packet is 19 bytes: 8 + 1 + 1 + 2 + 4 + 2 + 1. preSkip must fit in 16 bits, as put16 drops
// higher bits.
QByteArray identification(int channels, int preSkip, int inputRate) {
  QByteArray head("OpusHead");
  head.append(char(1));  // version
  head.append(char(channels));
  put16(head, std::uint32_t(preSkip));
  put32(head, std::uint32_t(inputRate));
  put16(head, 0);        // output gain
  head.append(char(0));  // channel mapping family 0: mono or stereo, no table
  return head;
}

QByteArray comments(const SoundFileTags& tags) {
  // Collected first because the packet states the number of comments before the comments
  // themselves, and empty tags must not be counted.
  std::vector<QByteArray> entries;
  const auto add = [&entries](const char* name, const QString& text) {
    const QString value = OneLine::of(text);
    if (!value.isEmpty()) entries.push_back(QByteArray(name) + '=' + value.toUtf8());
  };
  add("TITLE", tags.title);
  add("ARTIST", tags.artist);
  add("ALBUM", tags.album);
  if (tags.track > 0) add("TRACKNUMBER", QString::number(tags.track));

  QByteArray packet("OpusTags");
  putString(packet, QByteArray(opus_get_version_string()));
  put32(packet, std::uint32_t(entries.size()));
  for (const QByteArray& entry : entries) putString(packet, entry);
  return packet;
}

}  // namespace Vexlora::OggOpusHeaders
