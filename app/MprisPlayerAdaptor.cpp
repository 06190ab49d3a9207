/*
 * Passes each D-Bus property read and command straight on to MediaKeys, so the answers are as
 * current as that object and nothing is cached here.
 */
#include "MprisPlayerAdaptor.h"

#include "MediaKeys.h"

namespace Vexlora {

// QtDBus looks for adaptors among an object's children, so `keys` must be the parent; it also
// deletes the adaptor.
MprisPlayerAdaptor::MprisPlayerAdaptor(MediaKeys& keys) : QDBusAbstractAdaptor(&keys), keys_(keys) {}

QString MprisPlayerAdaptor::playbackStatus() const { return keys_.playbackStatus(); }
QVariantMap MprisPlayerAdaptor::metadata() const { return keys_.metadata(); }
double MprisPlayerAdaptor::volume() const { return keys_.volume(); }
void MprisPlayerAdaptor::setVolume(double volume) { keys_.setVolume(volume); }
bool MprisPlayerAdaptor::canGoNext() const { return keys_.canGoNext(); }
bool MprisPlayerAdaptor::canGoPrevious() const { return keys_.canGoPrevious(); }
bool MprisPlayerAdaptor::canPlay() const { return keys_.canPlay(); }

// Slot names are exported as the D-Bus method names, so the capitals must stay.
void MprisPlayerAdaptor::Next() { keys_.next(); }
void MprisPlayerAdaptor::Previous() { keys_.previous(); }
void MprisPlayerAdaptor::Pause() { keys_.pause(); }
void MprisPlayerAdaptor::PlayPause() { keys_.playPause(); }
void MprisPlayerAdaptor::Stop() { keys_.stop(); }
void MprisPlayerAdaptor::Play() { keys_.play(); }

}  // namespace Vexlora
