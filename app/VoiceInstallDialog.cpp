#include "VoiceInstallDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <stdexcept>

#include "AppTitle.h"
#include "VoiceInstaller.h"

namespace Vexlora {

namespace {

// What the worker hands back: the installed folder, or why it failed.
struct Outcome {
  QString folder;
  QString failure;
};

}  // namespace

VoiceInstallDialog::VoiceInstallDialog(const QString& source, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("VoiceInstallProgress"));
  setWindowTitle(applicationTitle());
  setWindowModality(Qt::ApplicationModal);
  label_ = new QLabel(tr("正在安装语音包：\n%1").arg(QDir::toNativeSeparators(source)), this);
  label_->setTextFormat(Qt::PlainText);
  label_->setWordWrap(true);
  // The archive's unpacked size is known only at its end: a busy bar and
  // the bytes written so far.
  bar_ = new QProgressBar(this);
  bar_->setRange(0, 0);
  written_ = new QLabel(this);
  written_->setTextFormat(Qt::PlainText);
  auto* buttons = new QDialogButtonBox(this);
  cancel_ = buttons->addButton(tr("取消"), QDialogButtonBox::RejectRole);
  cancel_->setObjectName(QStringLiteral("CancelButton"));
  connect(buttons, &QDialogButtonBox::rejected, this, &VoiceInstallDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  layout->addWidget(bar_);
  layout->addWidget(written_);
  layout->addWidget(buttons);
  setMinimumWidth(400);
  showWritten();
}

void VoiceInstallDialog::showWritten() {
  const double megabytes = double(bytesWritten_.load()) / (1024.0 * 1024.0);
  written_->setText(tr("已写入 %1 MB").arg(megabytes, 0, 'f', 1));
}

void VoiceInstallDialog::reject() {
  // The box closes when the worker has stopped, not before.
  if (finished_) {
    QDialog::reject();
    return;
  }
  cancelled_ = true;
  cancel_->setEnabled(false);
  label_->setText(tr("正在取消安装…"));
}

QString VoiceInstallDialog::install(const QString& source, const QString& voicesFolder, QWidget* parent) {
  VoiceInstallDialog dialog(source, parent);
  const std::string from = QFile::encodeName(source).toStdString();
  const std::string into = QFile::encodeName(voicesFolder).toStdString();
  // The worker touches only its own copies and the two atomics, which live
  // until it has finished: the box does not close before.
  QFuture<Outcome> future = QtConcurrent::run([from, into, &dialog] {
    Outcome outcome;
    try {
      const auto progress = [&dialog](std::uint64_t written) {
        dialog.bytesWritten_ = written;
        return !dialog.cancelled_.load();
      };
      outcome.folder = QFile::decodeName(QByteArray::fromStdString(Engine::installVoice(from, into, {}, progress)));
    } catch (const std::exception& e) {
      outcome.failure = QString::fromUtf8(e.what());
    } catch (...) {
      outcome.failure = tr("无法安装语音包：未知错误");
    }
    return outcome;
  });
  QFutureWatcher<Outcome> watcher;
  connect(&watcher, &QFutureWatcher<Outcome>::finished, &dialog, [&dialog] {
    dialog.finished_ = true;
    dialog.accept();
  });
  watcher.setFuture(future);
  QTimer ticker;
  connect(&ticker, &QTimer::timeout, &dialog, &VoiceInstallDialog::showWritten);
  ticker.start(200);
  if (!future.isFinished()) dialog.exec();
  future.waitForFinished();
  const Outcome outcome = future.result();
  if (dialog.cancelled_ && outcome.folder.isEmpty()) return QString();
  if (!outcome.failure.isEmpty()) throw std::runtime_error(outcome.failure.toStdString());
  return outcome.folder;
}

}  // namespace Vexlora
