/*
 * Forwards to the shared EspeakLibrary with this object's voice name; speak covers the whole text
 * and ignores the returned stop flag.
 */
#include "EspeakVoice.h"

#include "EspeakLibrary.h"
#include "PreparedText.h"

namespace Vexlora::Engine {

std::uint32_t EspeakVoice::sampleRate() const { return espeak_.sampleRate(); }

void EspeakVoice::speak(const PreparedText& text, int rate, AudioSink& sink) {
  espeak_.speak(voice_, rate, text, 0, text.size(), sink);
}

void EspeakVoice::loadVoice() { espeak_.loadVoice(voice_); }

}  // namespace Vexlora::Engine
