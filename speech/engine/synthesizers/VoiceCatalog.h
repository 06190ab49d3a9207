// The voices the engine offers, in the order the program lists them:
// Mandarin, the natural voices installed, Cantonese, the flite English
// voices, then espeak-ng's other voices by identifier. The same on every
// start. The built-in voices are there at once; the natural ones come when
// addNeuralVoices() has looked through the voice folders, which the engine
// does after its first message, so no folder delays it.
#pragma once

#include <memory>
#include <vector>

#include "EngineProtocol.h"
#include "EspeakLibrary.h"
#include "Synthesizer.h"

namespace Vexlora::Engine {

class EspeakLibrary;

class VoiceCatalog {
 public:
  // espeak may be null (it failed to start): the flite voices remain.
  explicit VoiceCatalog(EspeakLibrary* espeak);
  ~VoiceCatalog();

  // Adds the natural voices installed (none in a build without them), as
  // many as the voice list's frame has room for.
  void addNeuralVoices();

  std::vector<EngineProtocol::VoiceInfo> infos() const;
  // The voice at an index below the size of infos(), without copying the list.
  const EngineProtocol::VoiceInfo& info(std::uint32_t index) const { return entries_.at(index).info; }
  // The synthesizer at an index of infos(), or null when there is none.
  Synthesizer* synthesizer(std::uint32_t index) const;
  // Waits until no synthesizer prepares anything in the background, so that
  // the process may fork (Synthesizer::finishPreparing).
  void finishPreparing() const;

 private:
  struct Entry {
    EngineProtocol::VoiceInfo info;
    std::unique_ptr<Synthesizer> synthesizer;
  };
  // front: the Chinese voices that open the list; else the rest, by
  // language. `listed` is espeak-ng's own list, read once for both.
  void addEspeakVoices(EspeakLibrary& espeak, std::vector<EspeakLibrary::Voice> listed, bool front);
  void addFliteVoices();

  std::vector<Entry> entries_;
};

}  // namespace Vexlora::Engine
