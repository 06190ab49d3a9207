// One Speak call, with the settings it was made with.
#pragma once

#include <QPointer>
#include <QString>


namespace Vexlora {

class SoundFileStream;

struct SpeechRequest {
  int stream = 0;    // the stream number Speak returned; also the engine's request id
  QString text;
  // The document's text before `text`, whose names (a family name introduced
  // there) the engine reads `text` with; empty when text starts the document.
  QString textBefore;
  int voice = 0;     // index in the engine's voice list
  int rate = 0;      // -10..10
  int volume = 100;  // 0..100
  QPointer<SoundFileStream> file;  // where file speech goes; null for the sound device
};

}  // namespace Vexlora
