// The wait of the WAV export: a modal dialog that shows how much of the text
// has been rendered into the file, follows the voice's export signals until
// the export ends, blocks every other command, and lets the person cancel.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class TSpVoice;

namespace Vexlora {

class ExportProgressDialog : public QDialog {
  Q_OBJECT
 public:
  enum class Outcome {
    Rendered,       // everything queued on the file stream was rendered
    Cancelled,      // the person cancelled (rendering goes on: the caller purges it)
    VoiceReleased,  // the voice was destroyed meanwhile: it must not be used again
  };

  // Shows the dialog until the export of request `stream` has ended. Throws
  // the export's failure message as std::runtime_error.
  static Outcome run(TSpVoice& voice, int stream, const QString& fileName, QWidget* parent);

 private:
  ExportProgressDialog(const QString& fileName, QWidget* parent);
  void showRendered(int renderedLength, int textLength);

  QLabel* label_;
  QProgressBar* bar_;
  QPushButton* cancel_;
};

}  // namespace Vexlora
