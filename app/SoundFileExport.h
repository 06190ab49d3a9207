// One text rendered into one sound file while the progress dialog shows how
// far it got: the path 文本转WAV and 按章节导出 share, so that a chapter is
// exported exactly as a whole text is (voice, rate, volume and quality from
// the window's controls, the same progress and cancel, the same clean-up).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "ExportProgressDialog.h"
#include "SoundFileType.h"
#include "SubtitleFiles.h"

class QWidget;
class TSpFileStream;
class TSpVoice;

namespace Vexlora {

class SoundFileExport {
 public:
  struct Target {
    QString fileName;
    int formatCode = 0;  // the stream format (sample rate, bits, channels)
    SoundFileTags tags;
    SubtitleFiles::Format subtitles = SubtitleFiles::None;  // written beside a completed file
    QString progressLabel;  // what the progress dialog says is being written
  };
  struct Result {
    ExportProgressDialog::Outcome outcome = ExportProgressDialog::Outcome::Cancelled;
    QStringList subtitleFiles;  // written beside the sound file
  };

  // applyControls sets the voice, rate and volume the window's controls
  // show, once the voice speaks into the file.
  SoundFileExport(TSpVoice& voice, TSpFileStream& stream, QWidget* owner, std::function<void()> applyControls)
      : voice_(voice), stream_(stream), owner_(owner), applyControls_(std::move(applyControls)) {}

  // Renders text into target.fileName. A file not completed (cancelled, or
  // failed: thrown as std::runtime_error with the message for the user) is
  // dropped and an earlier file of that name stays as it was; afterwards
  // speech goes to the sound device again unless the voice was released.
  Result run(const QString& text, const Target& target);

 private:
  TSpVoice& voice_;
  TSpFileStream& stream_;
  QWidget* owner_;
  std::function<void()> applyControls_;
};

}  // namespace Vexlora
