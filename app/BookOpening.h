// Opening a book (EPUB, FB2, HTML, DOCX, ODT, PDF) in the window: the import
// runs on a worker thread while a progress box with 取消 shows how far it
// got, so the window keeps answering however large or hostile the book is.
// A finished import is handed to the window; a failure is shown in the error
// box, or, for the book reopened at start-up that nobody asked for this time,
// noted in the status bar; a cancelled one leaves the text area as it was.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "book/ImportedBook.h"

class QProgressDialog;
class QThread;
class TForm1;

namespace Vexlora {

class ImportControl;

class BookOpening : public QObject {
  Q_OBJECT
 public:
  explicit BookOpening(TForm1& form);
  // Cancels an import still running and waits for its worker, which stops
  // at its next check (within one part of the book).
  ~BookOpening() override;

  enum class Failure {
    ShowError,       // a book the person chose: the error box says why not
    NoteInStatusBar  // the last book, reopened by itself at start-up
  };

  // Starts importing `path`; an import already running is cancelled first.
  void start(const QString& path, Failure failure = Failure::ShowError);
  bool busy() const { return control_ != nullptr; }

 signals:
  // The import of `path` ended, whatever the outcome (for tests and the status).
  void finished(const QString& path);

 private:
  void stopWorker();
  void progress(int percent);
  void done(const std::shared_ptr<ImportControl>& control, const QString& path,
            const std::shared_ptr<ImportedBook>& book, const QString& error);

  TForm1& form_;
  std::shared_ptr<ImportControl> control_;
  QThread* worker_ = nullptr;
  QProgressDialog* dialog_ = nullptr;
  Failure failure_ = Failure::ShowError;
};

}  // namespace Vexlora
