#include "FileWriteQueue.h"

#include <QFile>
#include <unistd.h>

#include <atomic>
#include <exception>
#include <mutex>
#include <stdexcept>

#include "PcmSamples.h"
#include "WavFileWriter.h"

namespace Vexlora {

// One file between Open and its completion or removal. The thread holds the
// lock while it uses the writer, so the owner can tell whether it may close
// the file itself at once.
struct FileWriteQueue::File {
  std::mutex lock;
  std::unique_ptr<WavFileWriter> writer;
  QByteArray temporaryPath;  // empty for a descriptor (standard output)
  std::atomic<bool> abandoned{false};
  bool failureReported = false;  // under lock
};

namespace {
std::atomic<std::uint64_t> lastTicket{0};

QString messageOf(const std::exception& e) { return QString::fromUtf8(e.what()); }
}  // namespace

FileWriteQueue::FileWriteQueue(QObject* parent) : QObject(parent), worker_(new QObject) {
  thread_.setObjectName(QStringLiteral("FileWriting"));
  worker_->moveToThread(&thread_);
  connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
}

FileWriteQueue::~FileWriteQueue() {
  if (file_) abandon(file_);
  file_.reset();
  if (thread_.isRunning()) {
    // Quit behind the tasks already handed over, so that a completion still
    // queued runs instead of being dropped with the event queue.
    post([this] { thread_.quit(); });
    thread_.wait();
  } else {
    delete worker_;
  }
}

void FileWriteQueue::post(std::function<void()> task) {
  if (!thread_.isRunning()) thread_.start();
  QMetaObject::invokeMethod(worker_, std::move(task), Qt::QueuedConnection);
}

void FileWriteQueue::abandon(const std::shared_ptr<File>& file) {
  file->abandoned = true;
  // The temporary file goes at once, whatever the thread is doing with it:
  // once the caller returns, nothing of the dropped file is to be seen. (A
  // rename that already happened has taken the name away; one that comes
  // later fails, and the completion reports it given up.)
  if (!file->temporaryPath.isEmpty()) ::unlink(file->temporaryPath.constData());
  if (file->lock.try_lock()) {
    file->writer->discard();
    file->lock.unlock();
    return;
  }
  post([file] {
    const std::lock_guard<std::mutex> hold(file->lock);
    file->writer->discard();
  });
}

void FileWriteQueue::open(std::unique_ptr<WavFileWriter> writer) {
  discard();
  file_ = std::make_shared<File>();
  file_->temporaryPath = QFile::encodeName(writer->temporaryFileName());
  file_->writer = std::move(writer);
}

WavFileWriter* FileWriteQueue::writer() const { return file_ ? file_->writer.get() : nullptr; }

bool FileWriteQueue::hasFile() const { return file_ != nullptr; }

bool FileWriteQueue::isOpen() const { return file_ && file_->writer->isOpen(); }

void FileWriteQueue::write(std::vector<std::int16_t> samples, int sampleRate) {
  if (!file_ || samples.empty()) return;
  const std::uint64_t bytes = samples.size() * sizeof(std::int16_t);
  writeBlock(bytes, [samples = std::move(samples)]() mutable { return std::move(samples); }, sampleRate);
}

void FileWriteQueue::writePcm(std::string samples, int volume, int sampleRate) {
  const std::uint64_t bytes = samples.size() / 2 * 2;
  if (!file_ || bytes == 0) return;
  writeBlock(bytes, [samples = std::move(samples), volume] { return pcmSamples(samples, volume); }, sampleRate);
}

void FileWriteQueue::writeBlock(std::uint64_t bytes, std::function<std::vector<std::int16_t>()> makeSamples,
                                int sampleRate) {
  handedOver_ += bytes;
  post([this, file = file_, makeSamples = std::move(makeSamples), sampleRate, bytes] {
    const std::vector<std::int16_t> samples = makeSamples();
    QString failure;
    {
      const std::lock_guard<std::mutex> hold(file->lock);
      try {
        if (!file->abandoned) file->writer->write(samples.data(), samples.size(), sampleRate);
      } catch (const std::exception& e) {
        // The writer has removed its file and repeats the message on every
        // later call: it is told once.
        if (!file->failureReported) failure = messageOf(e);
        file->failureReported = true;
      }
    }
    QMetaObject::invokeMethod(
        this,
        [this, bytes, failure] {
          written_ += bytes;
          if (!failure.isEmpty()) emit writeFailed(failure);
          emit progressed();
        },
        Qt::QueuedConnection);
  });
}

std::uint64_t FileWriteQueue::complete() {
  if (!file_) return 0;
  const std::uint64_t ticket = ++lastTicket;
  completing_ = std::move(file_);
  post([this, file = completing_, ticket] {
    bool ok = false;
    QString failure;
    {
      const std::lock_guard<std::mutex> hold(file->lock);
      try {
        ok = file->writer->commitUnless(file->abandoned);
      } catch (const std::exception& e) {
        // Given up meanwhile, its temporary file may be gone before the
        // rename: that is no failure of the file.
        if (!file->abandoned) failure = messageOf(e);
      }
    }
    QMetaObject::invokeMethod(
        this,
        [this, file, ok, failure, ticket] {
          if (completing_ == file) completing_.reset();
          emit completed(ok, failure, ticket);
        },
        Qt::QueuedConnection);
  });
  return ticket;
}

void FileWriteQueue::completeAndWait() {
  if (!file_) {
    // Whatever is handed over ends before this returns.
    if (completing_) QMetaObject::invokeMethod(worker_, [] {}, Qt::BlockingQueuedConnection);
    return;
  }
  const std::shared_ptr<File> file = std::move(file_);
  if (!thread_.isRunning()) {
    file->writer->commit();  // nothing was ever handed over
    return;
  }
  std::exception_ptr failure;
  QMetaObject::invokeMethod(
      worker_,
      [&] {
        const std::lock_guard<std::mutex> hold(file->lock);
        try {
          file->writer->commit();
        } catch (...) {
          failure = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (failure) std::rethrow_exception(failure);
}

void FileWriteQueue::discard() {
  if (file_) abandon(file_);
  file_.reset();
  if (completing_) abandon(completing_);
}

}  // namespace Vexlora
