// The two header packets that open an Ogg Opus stream: the identification
// header (channels, the encoder's delay to skip, the original rate) and the
// comment header with the tags. libopus encodes audio packets only, and
// libogg only frames packets into pages, so these few fields are laid out
// here, as the Ogg Opus format defines them (little-endian, UTF-8 tags).
#pragma once

#include <QByteArray>

#include <cstdint>

namespace Vexlora {

struct SoundFileTags;

namespace OggOpusHeaders {

// preSkip: samples at 48 kHz a player drops at the start (the encoder's
// look-ahead); inputRate: the rate the audio was recorded at, for players
// that decode back to it.
QByteArray identification(int channels, int preSkip, int inputRate);
// Tags as NAME=value comments, each on one line; empty ones are left out.
QByteArray comments(const SoundFileTags& tags);

}  // namespace OggOpusHeaders

}  // namespace Vexlora
