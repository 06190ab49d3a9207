#include "ExportProgressDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "AppTitle.h"
#include "SpeechLib_TLB.h"

namespace Vexlora {

ExportProgressDialog::ExportProgressDialog(const QString& fileName, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("ExportProgress"));
  setWindowTitle(applicationTitle());
  setWindowModality(Qt::ApplicationModal);
  label_ = new QLabel(QStringLiteral("正在把文本转换为声音文件：\n%1").arg(fileName), this);
  label_->setTextFormat(Qt::PlainText);
  label_->setWordWrap(true);
  bar_ = new QProgressBar(this);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  auto* buttons = new QDialogButtonBox(this);
  cancel_ = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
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

bool ExportProgressDialog::wait(TSpVoice& voice, int stream, int textLength, const QString& fileName,
                                QWidget* parent) {
  ExportProgressDialog dialog(fileName, parent);
  bool cancelled = false;
  connect(&dialog, &QDialog::rejected, &dialog, [&cancelled] { cancelled = true; });
  connect(&voice, &TSpVoice::Word, &dialog, [&dialog, stream, textLength](int number, int position, int length) {
    if (number == stream) dialog.showRendered(position + length, textLength);
  });
  dialog.show();
  // WaitUntilDone runs the event loop: the dialog paints and takes its
  // Cancel click, while the window behind it takes no input.
  while (!cancelled && !voice.WaitUntilDone(50)) {
  }
  if (!cancelled) dialog.bar_->setValue(100);
  return !cancelled;
}

}  // namespace Vexlora
