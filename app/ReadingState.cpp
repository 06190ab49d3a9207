#include "ReadingState.h"

#include "SpeechLib_TLB.h"

namespace Vexlora {

ReadingState::ReadingState(TSpVoice& voice, QObject* parent) : QObject(parent), voice_(&voice) {
  connect(&voice, &TSpVoice::stateChanged, this, &ReadingState::follow);
  // A failed request can leave the voice's state where it was (later
  // requests still run): look again then too.
  connect(&voice, &TSpVoice::errorOccurred, this, &ReadingState::follow);
  follow();
}

void ReadingState::follow() {
  // A released voice reads nothing; deliveries queued before it went still arrive.
  const SpeechState now = voice_ ? voice_->state() : SpeechState::Ready;
  const bool paused = now == SpeechState::Paused;
  // 暂停 with nothing queued holds nothing: it starts no reading.
  const bool reading = now == SpeechState::Speaking || (paused && reading_);
  if (paused != paused_) {
    paused_ = paused;
    emit pausedChanged(paused);
  }
  if (reading == reading_) return;
  reading_ = reading;
  if (reading)
    emit started();
  else
    emit cameToRest();
}

}  // namespace Vexlora
