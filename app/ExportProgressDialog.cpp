#include "ExportProgressDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <stdexcept>

#include "AppTitle.h"
#include "SpeechLib_TLB.h"

namespace Vexlora {

ExportProgressDialog::ExportProgressDialog(const QString& fileName, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("ExportProgress"));
  setWindowTitle(applicationTitle());
  setWindowModality(Qt::ApplicationModal);
  label_ = new QLabel(tr("正在把文本转换为声音文件：\n%1").arg(fileName), this);
  label_->setTextFormat(Qt::PlainText);
  label_->setWordWrap(true);
  bar_ = new QProgressBar(this);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  auto* buttons = new QDialogButtonBox(this);
  cancel_ = buttons->addButton(tr("取消"), QDialogButtonBox::RejectRole);
  cancel_->setObjectName(QStringLiteral("CancelButton"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  layout->addWidget(bar_);
  layout->addWidget(buttons);
  setMinimumWidth(360);
}

void ExportProgressDialog::showRendered(int renderedLength, int textLength) {
  if (textLength <= 0) return;
  const qint64 percent = qint64(renderedLength) * 100 / textLength;
  // Only forwards: positions of numbers may repeat or go back.
  bar_->setValue(std::max(bar_->value(), int(std::clamp<qint64>(percent, 0, 100))));
}

ExportProgressDialog::Outcome ExportProgressDialog::run(TSpVoice& voice, int stream, const QString& fileName,
                                                       QWidget* parent) {
  ExportProgressDialog dialog(fileName, parent);
  Outcome outcome = Outcome::Cancelled;  // also the close button and Escape
  std::optional<QString> failure;
  // The voice's signals come from the event loop the dialog runs, after this
  // has connected to them; numbers below `stream` belong to an earlier export.
  connect(&voice, &TSpVoice::exportProgress, &dialog, [&dialog, stream](int number, int rendered, int length) {
    if (number == stream) dialog.showRendered(rendered, length);
  });
  connect(&voice, &TSpVoice::exportFailed, &dialog,
          [&failure, stream](int number, TSpVoice::ErrorReason, const QString& message) {
            if (number >= stream && !failure) failure = message;
          });
  connect(&voice, &TSpVoice::exportFinished, &dialog, [&dialog, &outcome, &failure, stream](int number, bool ok) {
    if (number < stream) return;
    if (ok) dialog.bar_->setValue(100);
    // Not ok without a failure: the export was purged, as by a cancel.
    outcome = ok || failure ? Outcome::Rendered : Outcome::Cancelled;
    dialog.accept();
  });
  // The window may release the voice while the dialog is up (it is being
  // closed): the caller must then leave the voice alone.
  connect(&voice, &QObject::destroyed, &dialog, [&dialog, &outcome] {
    outcome = Outcome::VoiceReleased;
    dialog.reject();
  });
  dialog.exec();
  if (outcome == Outcome::Rendered && failure) throw std::runtime_error(failure->toStdString());
  return outcome;
}

}  // namespace Vexlora
