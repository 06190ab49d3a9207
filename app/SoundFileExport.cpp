/*
 * Points the voice at a file stream, speaks the text asynchronously and lets the progress dialog
 * wait for the outcome, which decides whether the stream is closed as a finished file or discarded
 * on the way out.
 */
#include "SoundFileExport.h"

#include "SpeechLib_TLB.h"
#include "SubtitleOption.h"

namespace Vexlora {

SoundFileExport::Result SoundFileExport::run(const QString& text, const Target& target) {
  stream_.Format().setType(target.formatCode);
  stream_.Tags() = target.tags;
  stream_.setKeepWordTimes(target.subtitles != SubtitleFiles::None);
  stream_.Open(target.fileName, SSFMCreateForWrite, false);
  TSpVoice* speech = &voice_;  // null once the voice was released meanwhile
  // Runs on the normal and the throwing path alike; a rendered file was closed before, so only an
  // unfinished one is still open here and dropped.
  const auto restoreOutput = [&] {
    if (stream_.isOpen()) stream_.Discard();
    if (speech) speech->setAudioOutputStream(nullptr);
  };
  Result result;
  try {
    speech->setAllowAudioOutputFormatChangesOnNextSet(false);
    speech->setAudioOutputStream(&stream_);
    applyControls_();
    const int request = speech->Speak(text, SVSFlagsAsync);
    result.outcome = ExportProgressDialog::run(*speech, request, target.progressLabel, owner_);
    switch (result.outcome) {
      case ExportProgressDialog::Outcome::Rendered: stream_.Close(); break;
      // Speaking nothing with the purge flag empties the queue, so the rest isn't heard once
      // output returns to the device.
      case ExportProgressDialog::Outcome::Cancelled: speech->Speak(QString(), SVSFPurgeBeforeSpeak); break;
      case ExportProgressDialog::Outcome::VoiceReleased: speech = nullptr; break;
    }
  } catch (...) {
    restoreOutput();
    throw;
  }
  restoreOutput();
  // Subtitles come with their sound file, only when that is complete.
  if (result.outcome == ExportProgressDialog::Outcome::Rendered) {
    result.subtitleFiles =
        SubtitleOption::writeBeside(target.fileName, target.subtitles, text, stream_.wordTimeline(), target.tags);
  }
  return result;
}

}  // namespace Vexlora
