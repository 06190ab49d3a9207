// The wait of the WAV export: a modal dialog that shows how much of the text
// has been rendered into the file, keeps the window painted, blocks every
// other command, and lets the person cancel.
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
  // Shows the dialog until `voice` has rendered everything queued on its
  // output. `stream` is the export's request and `textLength` the length
  // of its text, for the percentage. Returns false when the person
  // cancelled (the rendering then still goes on: the caller purges it).
  // Throws what TSpVoice::WaitUntilDone throws.
  static bool wait(TSpVoice& voice, int stream, int textLength, const QString& fileName, QWidget* parent);

 private:
  ExportProgressDialog(const QString& fileName, QWidget* parent);
  void showRendered(int renderedLength, int textLength);

  QLabel* label_;
  QProgressBar* bar_;
  QPushButton* cancel_;
};

}  // namespace Vexlora
