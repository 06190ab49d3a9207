/*
 * Holds the voice settings and the chosen output stream as plain values, which the setters store
 * and the getters hand back. Calls that need an engine or a channel end in notYet(), which throws.
 */
#include "SpeechService.h"

#include <stdexcept>

namespace Vexlora {

namespace {
// [[noreturn]] lets functions with a result, such as voices(), consist of this call alone without
// a return statement.
[[noreturn]] void notYet() { throw std::runtime_error("语音服务尚未实现"); }
}  // namespace

// The header only declares this class; the unique_ptr members need it complete where the
// destructor is defined below.
class SpeechChannel {};

SpeechService::SpeechService(QObject* parent) : QObject(parent) {}
SpeechService::~SpeechService() = default;

void SpeechService::setEnginePath(const QString& path) { enginePath_ = path; }
QString SpeechService::enginePath() const { return enginePath_; }
void SpeechService::connectEngine() { notYet(); }
ISpeechObjectTokens SpeechService::voices() { notYet(); }
// The value is stored first, so it stays set even when connectEngine() throws.
void SpeechService::setEventInterests(int interests) { eventInterests_ = interests; connectEngine(); }
void SpeechService::setVoice(const ISpeechObjectToken& token) { voice_ = token; }
void SpeechService::setRate(int rate) { rate_ = rate; }
void SpeechService::setVolume(int volume) { volume_ = volume; }
int SpeechService::speak(const QString&, int) { notYet(); }
void SpeechService::pause() { notYet(); }
void SpeechService::resume() { notYet(); }
void SpeechService::setOutputStream(TSpFileStream* stream) { stream_ = stream; }
// Null once the stream has been deleted, because stream_ is a QPointer.
TSpFileStream* SpeechService::outputStream() const { return stream_; }
bool SpeechService::waitUntilDone(int) { notYet(); }
bool SpeechService::isBusy() const { return false; }
SpeechChannel& SpeechService::deviceChannel() { notYet(); }
SpeechChannel& SpeechService::fileChannel() { notYet(); }
SpeechChannel* SpeechService::currentChannel() const { return nullptr; }
void SpeechService::wire(SpeechChannel&) {}

}  // namespace Vexlora
