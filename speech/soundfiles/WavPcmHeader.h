// libsndfile's RF64 writer falls back to RIFF/WAVE while the data fits, but
// it still describes the samples with a WAVE_FORMAT_EXTENSIBLE "fmt " chunk
// and adds "JUNK" and "fact" chunks. Older players only read plain PCM
// headers, so a finished RIFF file gets a plain 16-byte PCM "fmt " chunk in
// place, padded with a larger "JUNK" chunk so the samples do not move.
#pragma once

namespace Vexlora {

// Rewrites the header of the complete WAV file open on fd. Leaves RF64 files
// (over 4 GiB) and files that already have a plain header alone. Returns
// false with errno set when reading or writing the file failed.
bool rewriteAsPlainPcmHeader(int fd);

}  // namespace Vexlora
