// What the voice scan found in each model file at an earlier start, so that
// a start after which no model changed reads no model at all: a voices
// folder of many models (or of many hostile files) costs a look at each
// file's size and times instead of a read. A model counts as unchanged while
// its size, modification time, change time and inode are those recorded by
// the same engine version; anything else is read again.
//
// The cache is a file the user (or anything running as the user) can write,
// so it is read as untrusted as a model: a file that is too large, not well
// formed, from another version, or past any cap (models, entries, a value's
// length) is ignored as a whole, and every value taken from it goes through
// the same handling as one read from a model. It is written to a temporary
// file that is then renamed over the old one, so a crash never leaves half.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <map>
#include <string>

#include "OnnxMetadata.h"

namespace Vexlora::Engine {

class VoiceScanCache {
 public:
  struct Scan {
    OnnxMetadata metadata;
    std::string failure;  // why the model cannot be used; empty when it can
    bool operator==(const Scan&) const = default;
  };

  // The cache kept in `file`; an empty name keeps none (every model is read).
  explicit VoiceScanCache(std::string file = defaultFile());

  // $XDG_CACHE_HOME/vexlora/voice-scan.xml (~/.cache/vexlora/voice-scan.xml).
  static std::string defaultFile();

  // The metadata of the model file at modelPath: as recorded when the file
  // is unchanged, else read (readOnnxMetadata) and recorded. Never throws: a
  // model that cannot be read gives its reason in failure.
  Scan scan(const std::string& modelPath);

  // Writes the models scanned since construction (only those: a model gone
  // is forgotten) when that differs from what was read. Never throws: a
  // cache that cannot be written only costs the next start a read.
  void save() const;

  // How many model files scan() has read rather than found recorded.
  std::size_t modelsRead() const { return modelsRead_; }

  // Caps on a cache file; one past any makes the whole file ignored.
  static constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;
  static constexpr std::size_t kMaxModels = 8192;
  // A model whose metadata is larger is not recorded (read at every start;
  // no real model comes near).
  static constexpr std::size_t kMaxRecordedBytes = 64 * 1024;

 private:
  struct Key {
    long long size = 0, modified = 0, changed = 0;  // times in nanoseconds
    unsigned long long inode = 0;
    bool operator==(const Key&) const = default;
  };
  struct Record {
    Key key;
    Scan scan;
  };
  static Key keyOf(const struct stat& info);
  void load();

  std::string file_;
  std::map<std::string, Record> loaded_;   // from the file, by model path
  std::map<std::string, Record> scanned_;  // this time
  std::size_t modelsRead_ = 0;
};

}  // namespace Vexlora::Engine
