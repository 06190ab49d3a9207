#include "BookOpening.h"

#include <QFileInfo>
#include <QProgressDialog>
#include <QThread>

#include "ErrorBox.h"
#include "StartupNote.h"
#include "Unit1.h"
#include "book/BookImporter.h"
#include "book/ImportControl.h"

namespace Vexlora {

BookOpening::BookOpening(TForm1& form) : QObject(&form), form_(form) {}

BookOpening::~BookOpening() { stopWorker(); }

void BookOpening::stopWorker() {
  if (control_) control_->cancel();
  if (worker_) {
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
  }
  control_.reset();
}

void BookOpening::start(const QString& path, Failure failure) {
  stopWorker();
  failure_ = failure;
  if (!dialog_) {
    dialog_ = new QProgressDialog(&form_);
    dialog_->setObjectName(QStringLiteral("BookImportProgress"));
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setCancelButtonText(tr("取消"));
    dialog_->setRange(0, 100);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    // A small book opens before the box would be worth seeing.
    dialog_->setMinimumDuration(300);
    connect(dialog_, &QProgressDialog::canceled, this, [this] {
      if (control_) control_->cancel();
    });
  }
  dialog_->setLabelText(tr("正在打开电子书“%1”…").arg(QFileInfo(path).fileName()));
  dialog_->setValue(0);

  // The worker reaches this object only through queued calls: it lives until
  // the worker has ended (the destructor waits for it).
  auto control = std::make_shared<ImportControl>([this](int percent) {
    QMetaObject::invokeMethod(this, [this, percent] { progress(percent); }, Qt::QueuedConnection);
  });
  control_ = control;
  worker_ = QThread::create([this, control, path] {
    std::shared_ptr<ImportedBook> book;
    QString error;
    try {
      book = std::make_shared<ImportedBook>(BookImporter::import(path, *control));
    } catch (const ImportCancelled&) {
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
    if (control->cancelled()) return;
    QMetaObject::invokeMethod(
        this, [this, control, path, book, error] { done(control, path, book, error); }, Qt::QueuedConnection);
  });
  worker_->setObjectName(QStringLiteral("BookImport"));
  // A cancelled worker sends nothing: the box goes and the text area stays as it was.
  connect(worker_, &QThread::finished, this, [this, control, path] {
    if (control != control_ || !control->cancelled()) return;
    stopWorker();
    dialog_->reset();
    emit finished(path);
  });
  worker_->start(QThread::LowPriority);
}

void BookOpening::progress(int percent) {
  if (dialog_ && control_ && !control_->cancelled()) dialog_->setValue(percent);
}

void BookOpening::done(const std::shared_ptr<ImportControl>& control, const QString& path,
                       const std::shared_ptr<ImportedBook>& book, const QString& error) {
  // An import cancelled or replaced by another since it posted its result.
  if (control != control_ || control->cancelled()) return;
  stopWorker();
  dialog_->reset();
  if (!book) {
    if (failure_ == Failure::NoteInStatusBar) StartupNote::fileSkipped(form_, path, error);
    else form_.errorBox().show(error);
    emit finished(path);
    return;
  }
  // A long book is finished once its last piece is in the text area.
  bool showing = false;
  form_.errorBox().run([this, &path, &book, &showing] {
    form_.showBook(path, *book, [this, path] { emit finished(path); });
    showing = true;
  });
  if (!showing) emit finished(path);
}

}  // namespace Vexlora
