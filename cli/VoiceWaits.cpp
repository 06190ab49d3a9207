#include "VoiceWaits.h"

#include <QEventLoop>
#include <stdexcept>

namespace Vexlora::VoiceWaits {

ISpeechObjectTokens voices(TSpVoice& voice, bool forExport) {
  const auto list = [&voice, forExport] { return forExport ? voice.GetVoicesForExport() : voice.GetVoices(); };
  list();  // starts the engine
  if (!voice.voicesKnown()) {
    QEventLoop loop;
    QString failure;
    QObject::connect(&voice, &TSpVoice::voicesChanged, &loop, &QEventLoop::quit);
    QObject::connect(&voice, &TSpVoice::errorOccurred, &loop, [&](TSpVoice::ErrorReason, const QString& message) {
      failure = message;
      loop.quit();
    });
    loop.exec();
    if (!voice.voicesKnown()) throw std::runtime_error(failure.toStdString());
  }
  return list();
}

void untilDone(TSpVoice& voice) {
  QEventLoop loop;
  // The state changes as the last request ends or fails; an export ends
  // with its file complete. Whether anything is left is asked once the
  // signal's handling is over, not inside it.
  QObject::connect(&voice, &TSpVoice::stateChanged, &loop, &QEventLoop::quit);
  QObject::connect(&voice, &TSpVoice::exportFinished, &loop, &QEventLoop::quit);
  while (voice.isBusy()) loop.exec();
  if (voice.errorReason() != TSpVoice::ErrorReason::None) throw std::runtime_error(voice.errorString().toStdString());
}

}  // namespace Vexlora::VoiceWaits
