// What a call of the speech service throws: the reason as data, for the
// program to act on, and what() the message for the user (UTF-8).
#pragma once

#include <QString>
#include <stdexcept>

#include "SpeechState.h"

namespace Vexlora {

class SpeechFailure : public std::runtime_error {
 public:
  SpeechFailure(SpeechError reason, const QString& message)
      : std::runtime_error(message.toStdString()), reason_(reason) {}
  SpeechError reason() const { return reason_; }

 private:
  SpeechError reason_;
};

}  // namespace Vexlora
