/*
 * Passes the voice's calls on to the SpeechService it owns and sends the service's signals out as
 * its own. Two things are kept here as well: the chosen voice's token and the output stream, so
 * that Voice and AudioOutputStream return what the caller gave, while the service gets the
 * matching index and file. The signals are wired once, in the constructor, and their connection
 * types decide when a listener runs.
 */
#include "SpeechLib_TLB.h"

#include "SpeechService.h"

using Vexlora::SpeechService;

TSpVoice::TSpVoice(QObject* parent) : QObject(parent), service_(std::make_unique<SpeechService>()) {
  connect(service_.get(), &SpeechService::streamStarted, this, &TSpVoice::StartStream);
  connect(service_.get(), &SpeechService::streamEnded, this, &TSpVoice::EndStream);
  connect(service_.get(), &SpeechService::word, this, &TSpVoice::Word);
  // The three connections above are direct when both objects live on one thread, so those
  // listeners run inside the service's emit. From here on they are queued: the listener runs from
  // the event loop, after the service's handler has returned. A Word can therefore reach a
  // listener before a stateChanged that was emitted earlier.
  connect(service_.get(), &SpeechService::stateChanged, this, &TSpVoice::stateChanged, Qt::QueuedConnection);
  connect(service_.get(), &SpeechService::errorOccurred, this, &TSpVoice::errorOccurred, Qt::QueuedConnection);
  connect(service_.get(), &SpeechService::voiceLoading, this, &TSpVoice::voiceLoading, Qt::QueuedConnection);
  connect(service_.get(), &SpeechService::voiceLoaded, this, &TSpVoice::voiceLoaded, Qt::QueuedConnection);
  connect(service_.get(), &SpeechService::voicesChanged, this, &TSpVoice::voicesChanged, Qt::QueuedConnection);
  connect(service_.get(), &SpeechService::exportStarted, this, &TSpVoice::exportStarted, Qt::QueuedConnection);
  connect(service_.get(), &SpeechService::exportProgress, this, &TSpVoice::exportProgress, Qt::QueuedConnection);
  connect(service_.get(), &SpeechService::exportFailed, this, &TSpVoice::exportFailed, Qt::QueuedConnection);
  connect(service_.get(), &SpeechService::exportFinished, this, &TSpVoice::exportFinished, Qt::QueuedConnection);
}

// Defaulted here because unique_ptr needs the complete SpeechService to delete it, and the header
// only declares the class.
TSpVoice::~TSpVoice() = default;

void TSpVoice::setEnginePath(const QString& path) { service_->setEnginePath(path); }
QString TSpVoice::enginePath() const { return service_->enginePath(); }
void TSpVoice::setExportJobs(int jobs) { service_->setExportJobs(jobs); }
int TSpVoice::ExportJobs() const { return service_->exportJobs(); }

void TSpVoice::setLimits(const Vexlora::SpeechLimits& limits) { service_->setLimits(limits); }
Vexlora::SpeechLimits TSpVoice::limits() const { return service_->limits(); }

void TSpVoice::setEventInterests(int interests) { service_->setEventInterests(interests); }
int TSpVoice::EventInterests() const { return service_->eventInterests(); }

namespace {

ISpeechObjectTokens tokensOf(const std::vector<Vexlora::InstalledVoice>& voices) {
  std::vector<ISpeechObjectToken> tokens;
  tokens.reserve(voices.size());
  // The token's index is the voice's position in the service's list, and it is all that setVoice
  // passes back.
  for (std::size_t i = 0; i < voices.size(); ++i) tokens.emplace_back(int(i), voices[i].id, voices[i].description);
  return ISpeechObjectTokens(std::move(tokens));
}

}  // namespace

ISpeechObjectTokens TSpVoice::GetVoices(const QString& /*required*/, const QString& /*optional*/) {
  return tokensOf(service_->voices());
}
ISpeechObjectTokens TSpVoice::GetVoicesForExport() { return tokensOf(service_->voices(true)); }
bool TSpVoice::voicesKnown() const { return service_->voicesListed(); }
void TSpVoice::reloadVoices() { service_->reloadVoices(); }
void TSpVoice::setVoice(const ISpeechObjectToken& token) {
  // The service goes first: if it throws, voice_ still names the earlier voice.
  service_->setVoice(token.index());
  voice_ = token;
}
ISpeechObjectToken TSpVoice::Voice() const { return voice_; }

void TSpVoice::setRate(int rate) { service_->setRate(rate); }
int TSpVoice::Rate() const { return service_->rate(); }
void TSpVoice::setVolume(int volume) { service_->setVolume(volume); }
int TSpVoice::Volume() const { return service_->volume(); }
void TSpVoice::setFadeLevel(int percent) { service_->setFadeLevel(percent); }

int TSpVoice::Speak(const QString& text, int flags) {
  // Only the purge bit is looked at: flags 3 (async and purge) gives true, flags 1 gives false and
  // queues behind earlier requests.
  return service_->speak(text, (flags & SVSFPurgeBeforeSpeak) != 0);
}
void TSpVoice::Pause() { service_->pause(); }
void TSpVoice::Resume() { service_->resume(); }

// A file stream always keeps the format chosen for it, so there is nothing to
// allow or forbid.
void TSpVoice::setAllowAudioOutputFormatChangesOnNextSet(bool /*allow*/) {}
void TSpVoice::setAudioOutputStream(TSpFileStream* stream) {
  // A QPointer, so it turns null by itself when the stream is destroyed. The stream goes on owning
  // its file.
  output_ = stream;
  service_->setOutputStream(stream ? stream->file_.get() : nullptr);
}
TSpFileStream* TSpVoice::AudioOutputStream() const { return output_; }

bool TSpVoice::isBusy() const { return service_->isBusy(); }
TSpVoice::State TSpVoice::state() const { return service_->state(); }
TSpVoice::ErrorReason TSpVoice::errorReason() const { return service_->errorReason(); }
QString TSpVoice::errorString() const { return service_->errorString(); }
