// The wait while a voice is installed: the installer runs on a worker thread
// while this modal box shows how much has been unpacked and offers 取消. A
// cancel is passed to the installer, which stops at its next file block and
// removes what it wrote; the box stays until the worker has ended, so nothing
// is left running behind the window.
#pragma once

#include <QDialog>
#include <QString>
#include <atomic>
#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

namespace Vexlora {

class VoiceInstallDialog : public QDialog {
  Q_OBJECT
 public:
  // Installs source into voicesFolder and returns the installed folder, or
  // an empty string when the person cancelled. Throws std::runtime_error
  // with the installer's message when it failed.
  static QString install(const QString& source, const QString& voicesFolder, QWidget* parent);

  void reject() override;  // 取消, Escape and the close box

 private:
  VoiceInstallDialog(const QString& source, QWidget* parent);
  void showWritten();

  QLabel* label_;
  QLabel* written_;
  QProgressBar* bar_;
  QPushButton* cancel_;
  bool finished_ = false;
  std::atomic<bool> cancelled_{false};
  std::atomic<std::uint64_t> bytesWritten_{0};
};

}  // namespace Vexlora
