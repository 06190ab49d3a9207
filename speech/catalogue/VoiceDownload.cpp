/*
 * Downloads the files of one voice one after another and then installs them on a worker thread.
 * requestFile is the hub: it picks the file and source from fileIndex_ and sourceIndex_, and
 * onFinished leads back to it for a redirect, a retry, another source or the next file. Once no
 * file is left, it starts the installation, whose result returns to this object's thread as a
 * queued call. Partial files on disk are the record of progress, so pausing, failing and
 * restarting all resume from their sizes. setState holds the folder lock for as long as work is
 * under way.
 */
#include "VoiceDownload.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTimer>
#include <QUrl>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "AbandonedInstallations.h"
#include "SizeText.h"
#include "SystemErrorText.h"
#include "VoiceInstaller.h"

namespace Vexlora::Catalogue {

namespace {

const QString kMirrorHint = QStringLiteral("如果这个网站从你这里很慢或连不上，可以设置镜像地址（“下载自然语音”窗口的“设置…”，或 vexlora-say 的 --mirror）后重试。");

// Tells whether the same source is worth another try after a wait. Other errors, such as an
// unknown host or a 404, move on to the next source at once.
bool transient(QNetworkReply::NetworkError error, int status) {
  if (status >= 500) return true;
  switch (error) {
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:  // the transfer timeout aborts this way
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
      return true;
    default:
      return false;
  }
}

// An HTTP status says more than Qt's error code, so it is looked at first; without one of 400 or
// more, the network error is described.
QString describe(QNetworkReply* reply, int status) {
  if (status == 404) return QStringLiteral("服务器上没有这个文件（404）");
  if (status >= 400) return QStringLiteral("服务器答复 %1").arg(status);
  switch (reply->error()) {
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError: return QStringLiteral("连接超时");
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("连接被拒绝");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("找不到这个网站");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("连接中断");
    case QNetworkReply::SslHandshakeFailedError: return QStringLiteral("安全连接失败");
    default: return reply->errorString();
  }
}

}  // namespace

// files_ is built from the members because the parameters have been moved from by then. Bytes
// already on disk are counted here, so progress can be shown before start() is called.
VoiceDownload::VoiceDownload(CatalogueVoice voice, QString voicesFolder, QNetworkAccessManager* network,
                             DownloadOptions options, QObject* parent)
    : QObject(parent),
      voice_(std::move(voice)),
      voicesFolder_(std::move(voicesFolder)),
      files_(voicesFolder_, voice_.id),
      network_(network),
      options_(std::move(options)),
      retryTimer_(new QTimer(this)) {
  retryTimer_->setSingleShot(true);
  connect(retryTimer_, &QTimer::timeout, this, &VoiceDownload::requestFile);
  received_ = files_.bytesPresent(voice_);
  clock_.start();
}

// The worker uses this object to post its result, so it is told to stop and waited for before the
// members go. The lock is closed last, when nobody here uses the folder any more.
VoiceDownload::~VoiceDownload() {
  stopReply();
  if (installer_) {
    stopInstall_->store(true);
    installer_->wait();
  }
  if (folderLock_ >= 0) ::close(folderLock_);
}

qint64 VoiceDownload::total() const {
  qint64 exact = 0;
  for (const CatalogueFile& f : voice_.files) {
    // One file of unknown size makes the exact sum impossible, so the voice's stated size is used.
    // With 150 stated and 160 received the total is 160, which keeps progress from passing 100%.
    if (f.bytes == 0) return qMax(voice_.downloadBytes, received_);
    exact += f.bytes;
  }
  return exact;
}

int VoiceDownload::secondsLeft() const {
  // Below one byte per second an estimate would be useless and could divide by zero; -1 means
  // unknown. With 30000000 bytes left at 1500000 per second the result is 20.
  if (speed_ < 1 || state_ != State::Downloading) return -1;
  return int(qMax<qint64>(0, total() - received_) / speed_);
}

void VoiceDownload::setState(State state) {
  // Setting the current state again sends no signal and leaves the lock alone.
  if (state_ == state) return;
  state_ = state;
  const bool working = state == State::Downloading || state == State::Installing;
  // The lock is taken on the way into work and kept from Downloading to Installing. It is a lock
  // on the partial folder itself, so start() creates that folder first.
  if (working && folderLock_ < 0) folderLock_ = Engine::lockInstallationFolder(QFile::encodeName(files_.folder()).toStdString());
  if (!working && folderLock_ >= 0) {
    ::close(folderLock_);
    folderLock_ = -1;
  }
  // Sent after the lock has been updated, so a handler that acts on the new state finds the lock
  // to match it.
  emit stateChanged(state);
}

void VoiceDownload::fail(const QString& message) {
  // The reply and the partial file are closed before the files are counted or removed, and no late
  // signal can arrive from the reply.
  stopReply();
  retryTimer_->stop();
  // Bytes already fetched stay for a later start; an empty folder does not.
  if (files_.bytesPresent(voice_) == 0) files_.remove();
  // Stored before the signals go out, so that a handler can already read the reason.
  error_ = message;
  setState(State::Failed);
  emit failed(message);
}

void VoiceDownload::checkFreeSpace() const {
  // QStorageInfo needs an existing path to find the disk.
  QDir().mkpath(voicesFolder_);
  const QStorageInfo disk(voicesFolder_);
  // The downloaded files stay until the installation has ended, so both must fit. With 100 MB
  // still to fetch and 200 MB installed, 300 MB must be free.
  const qint64 needed = qMax<qint64>(0, total() - received_) + voice_.installedBytes;
  // When the disk cannot be examined, the download goes ahead and a full disk shows up as a write
  // error.
  if (disk.isValid() && disk.bytesAvailable() < needed) {
    throw std::runtime_error(QStringLiteral("磁盘空间不足：下载并安装“%1”需要 %2，而“%3”所在的磁盘只剩 %4。")
                                 .arg(voice_.name, SizeText::bytes(needed), QDir::toNativeSeparators(voicesFolder_),
                                      SizeText::bytes(disk.bytesAvailable()))
                                 .toStdString());
  }
}

// The mirror, when set, comes first: its base address followed by the path of the file's first
// address, without that address's host or query. The catalogue's own addresses follow in order.
QStringList VoiceDownload::sourcesOf(const CatalogueFile& file) const {
  QStringList sources;
  if (!options_.mirrorBase.isEmpty()) {
    QString base = options_.mirrorBase;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    sources << base + QUrl(file.urls.first()).path(QUrl::FullyEncoded);
  }
  for (const QString& url : file.urls) {
    // A mirror address equal to a listed one is not tried twice.
    if (!sources.contains(url)) sources << url;
  }
  return sources;
}

void VoiceDownload::start() {
  // Starting again works from a paused, failed or cancelled state; a repeated call during work or
  // after installing does nothing.
  if (state_ == State::Downloading || state_ == State::Installing || state_ == State::Installed) return;
  error_.clear();
  received_ = files_.bytesPresent(voice_);
  try {
    checkFreeSpace();
  } catch (const std::exception& e) {
    return fail(QString::fromUtf8(e.what()));
  }
  if (!QDir().mkpath(files_.folder())) {
    return fail(QStringLiteral("无法创建文件夹“%1”").arg(QDir::toNativeSeparators(files_.folder())));
  }
  // Work restarts at the first file even after a pause. requestFile passes over files that are
  // already complete, so no position has to be remembered.
  fileIndex_ = 0;
  sourceIndex_ = 0;
  attempt_ = 0;
  setState(State::Downloading);
  requestFile();
}

// The partial file stays on disk, and leaving Downloading releases the folder lock.
void VoiceDownload::pause() {
  if (state_ != State::Downloading) return;
  stopReply();
  retryTimer_->stop();
  speed_ = 0;
  setState(State::Paused);
}

void VoiceDownload::cancel() {
  if (state_ == State::Installing) {
    // The worker stops at its next block and removes what it wrote;
    // onInstallDone removes the downloaded files.
    stopInstall_->store(true);
    // The state is set here so that onInstallDone sees the cancellation when the worker's result
    // arrives.
    setState(State::Cancelled);
    return;
  }
  // The partial file must be closed and the reply silenced before the folder is deleted, or late
  // data could write to it again.
  stopReply();
  retryTimer_->stop();
  files_.remove();
  received_ = 0;
  speed_ = 0;
  setState(State::Cancelled);
}

void VoiceDownload::stopReply() {
  partial_.close();
  if (!reply_) return;
  QNetworkReply* reply = reply_;
  // reply_ is cleared and the signals are cut before abort(), because abort() emits finished and
  // would otherwise run onFinished in the middle of this call.
  reply_ = nullptr;
  reply->disconnect(this);
  reply->abort();
  // Deleted later because this can run inside a slot called by the reply itself.
  reply->deleteLater();
}

void VoiceDownload::requestFile() {
  // A retry that comes due after the state has changed must not start a request.
  if (state_ != State::Downloading) return;
  if (!network_) return fail(QStringLiteral("网络已关闭"));
  // Running past the last file is how the download learns that it is complete.
  if (fileIndex_ >= voice_.files.size()) return beginInstall();
  const CatalogueFile& file = voice_.files[fileIndex_];
  const QStringList sources = sourcesOf(file);
  if (sourceIndex_ >= sources.size()) return;  // retryOrNextSource has failed already
  partial_.setFileName(files_.path(file));
  // A file that does not exist yet has size 0, so the request starts from the beginning.
  offset_ = QFileInfo(partial_.fileName()).size();
  if (file.bytes > 0 && offset_ == file.bytes) return nextFile();  // finished before a pause or restart
  // A file longer than the catalogue says cannot be a beginning of the right one, so it is fetched
  // anew.
  if (file.bytes > 0 && offset_ > file.bytes) {
    QFile::remove(partial_.fileName());
    offset_ = 0;
  }
  received_ = files_.bytesPresent(voice_);
  attemptBytes_ = 0;
  expectedEnd_ = -1;
  // The count covers one chain of redirects: it carries on while a target is waiting and starts at
  // 0 for a fresh request or a retry.
  if (!redirectTarget_.isValid()) redirects_ = 0;

  QNetworkRequest request{redirectTarget_.isValid() ? redirectTarget_ : QUrl(sources[sourceIndex_])};
  redirectTarget_.clear();
  // Redirects are followed here, one by one, and only to http and https
  // (onFinished); the body must come as stored: a compressed transfer would
  // not match the Range offsets.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setRawHeader("Accept-Encoding", "identity");
  request.setTransferTimeout(options_.transferTimeoutMs);
  // With 1000 bytes on disk this asks for "bytes=1000-", that is, everything from byte 1000 on.
  if (offset_ > 0) request.setRawHeader("Range", "bytes=" + QByteArray::number(offset_) + '-');
  reply_ = network_->get(request);
  // Whatever the disk's pace, no more than this waits in memory.
  reply_->setReadBufferSize(1 << 20);
  connect(reply_, &QNetworkReply::readyRead, this, &VoiceDownload::onReadyRead);
  connect(reply_, &QNetworkReply::finished, this, &VoiceDownload::onFinished);
}

// Opens the partial file once the reply's headers are known. It returns false for other statuses,
// so the body of an error page or redirect never lands in the file.
bool VoiceDownload::openPartial() {
  const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status != 200 && status != 206) return false;
  bool resumed = false;
  // A 206 is appended only when Content-Range starts exactly at the size on disk; at any other
  // position the pieces would not join up.
  if (status == 206 && offset_ > 0) {
    static const QRegularExpression range(QStringLiteral("^bytes (\\d+)-"));
    const auto m = range.match(QString::fromLatin1(reply_->rawHeader("Content-Range")));
    resumed = m.hasMatch() && m.captured(1).toLongLong() == offset_;
  }
  if (!resumed && offset_ > 0) {  // the server sends the whole file again
    // The old bytes are about to be overwritten, so they leave the progress count before the new
    // ones are added.
    received_ -= offset_;
    offset_ = 0;
  }
  const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
  // A partial reply's length covers the rest only: 1000 bytes on disk and a length of 4000 mean
  // that the file should end at 5000.
  expectedEnd_ = length.isValid() ? offset_ + length.toLongLong() : -1;
  // Append continues the file, whereas a reply from the start must truncate it, or old bytes could
  // remain at its end.
  if (!partial_.open(resumed ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate)) {
    fail(QStringLiteral("无法写入“%1”（%2）").arg(QDir::toNativeSeparators(partial_.fileName()), partial_.errorString()));
    return false;
  }
  return true;
}

void VoiceDownload::onReadyRead() {
  // The first data opens the file and later calls find it open. When openPartial fails the
  // download, reply_ is already null, so this must return without reading.
  if (!partial_.isOpen() && !openPartial()) return;
  char buffer[64 * 1024];
  for (;;) {
    const qint64 n = reply_->read(buffer, sizeof buffer);
    if (n <= 0) break;
    errno = 0;
    // Flushing each block brings a full disk to light here, while errno still belongs to this
    // write, and keeps the size on disk in step with received_.
    if (partial_.write(buffer, n) != n || !partial_.flush()) return failWriting();
    countBytes(n);
  }
}

// errno is copied before anything else, since the calls that build the message may change it.
void VoiceDownload::failWriting() {
  // QFile keeps no reason of its own for a failed write; errno has it.
  const int error = errno;
  fail(QStringLiteral("无法写入“%1”（%2）")
           .arg(QDir::toNativeSeparators(partial_.fileName()),
                error == ENOSPC ? QStringLiteral("磁盘已满") : Vexlora::systemErrorText(error)));
}

void VoiceDownload::countBytes(qint64 n) {
  attemptBytes_ += n;
  received_ += n;
  const qint64 now = clock_.elapsed();
  if (now - lastSampleMs_ >= 500) {
    const double instant = double(received_ - lastSampleBytes_) * 1000.0 / double(now - lastSampleMs_);
    // The speed is a running average sampled at least 500 ms apart: an old value of 1000000 and a
    // sample of 2000000 give 1300000. The first sample is taken as it is.
    speed_ = speed_ <= 0 ? instant : 0.7 * speed_ + 0.3 * instant;
    lastSampleMs_ = now;
    lastSampleBytes_ = received_;
  }
  // At most one progress signal goes out per 100 ms, however small the blocks are.
  if (now - lastSignalMs_ >= 100) {
    lastSignalMs_ = now;
    emit progressed();
  }
}

void VoiceDownload::onFinished() {
  QNetworkReply* reply = reply_;
  if (!reply) return;
  // Bytes that arrived before a connection broke are kept: the retry resumes after them.
  if (reply->bytesAvailable() > 0) onReadyRead();
  // Reading the last bytes may have failed the download, in which case stopReply has already dealt
  // with the reply.
  if (state_ != State::Downloading) return;
  reply_ = nullptr;
  // The reply stays usable below, as deleteLater acts after control is back in the event loop.
  reply->deleteLater();
  errno = 0;
  if (partial_.isOpen() && !partial_.flush()) return failWriting();
  partial_.close();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QString host = reply->url().host();
  if (status >= 300 && status < 400 && reply->hasRawHeader("Location")) {
    // Location may be relative, so it is resolved against the address that sent it.
    const QUrl target = reply->url().resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
    const QString scheme = target.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
      return retryOrNextSource(QStringLiteral("%1：重定向到不允许的地址“%2”，已拒绝").arg(host, target.toDisplayString().left(200)));
    }
    // Ten redirects in a row are followed; the eleventh gives up this source, which ends loops.
    if (++redirects_ > 10) return retryOrNextSource(QStringLiteral("%1：重定向太多").arg(host));
    redirectTarget_ = target;
    return requestFile();
  }
  if (reply->error() == QNetworkReply::NoError && (status == 200 || status == 206)) {
    // A connection closed early can end without an error: the length
    // announced (or the catalogue's) tells.
    const qint64 have = QFileInfo(partial_.fileName()).size();
    const qint64 known = voice_.files[fileIndex_].bytes;
    // Both lengths must be met where they are known. With 5000 announced and 3000 on disk the file
    // counts as cut off, and the retry resumes at 3000.
    if ((expectedEnd_ < 0 || have >= expectedEnd_) && (known == 0 || have >= known)) return nextFile();
    if (retryLater()) return;
    return retryOrNextSource(QStringLiteral("%1：连接中断").arg(host));
  }
  // Everything there already: a file whose size the catalogue does not know.
  if (status == 416 && offset_ > 0) return nextFile();
  const QString reason = QStringLiteral("%1：%2").arg(host, describe(reply, status));
  // The order matters: the same source is tried again while the error may pass and delays are
  // left, and after that the next source gets its turn.
  if (transient(reply->error(), status) && retryLater()) return;
  retryOrNextSource(reason);
}

// attempt_ is the index of the next delay. With delays of 1000 and 3000 ms, the first failure
// waits 1000, the second 3000, and the third returns false unless bytes arrived in between.
bool VoiceDownload::retryLater() {
  if (attemptBytes_ > 0) attempt_ = 0;  // a connection that made progress is no failed attempt
  if (attempt_ >= options_.retryDelaysMs.size()) return false;
  retryTimer_->start(options_.retryDelaysMs[attempt_++]);
  return true;
}

void VoiceDownload::retryOrNextSource(const QString& reason) {
  // The reasons of all sources tried for this file are collected, so the final message names each
  // of them.
  error_ += (error_.isEmpty() ? QString() : QStringLiteral("；")) + reason;
  attempt_ = 0;
  // The next source resumes the partial file where the last one stopped, and starts with a full
  // set of retries.
  if (++sourceIndex_ < sourcesOf(voice_.files[fileIndex_]).size()) return requestFile();
  const QString reasons = error_;
  fail(QStringLiteral("无法下载“%1”：%2。\n%3").arg(voice_.files[fileIndex_].name, reasons, kMirrorHint));
}

void VoiceDownload::nextFile() {
  ++fileIndex_;
  sourceIndex_ = 0;
  attempt_ = 0;
  // Failures of sources for the finished file must not show up in a later file's message.
  error_.clear();
  requestFile();
}

void VoiceDownload::beginInstall() {
  setState(State::Installing);
  emit progressed();
  stopInstall_ = std::make_shared<std::atomic<bool>>(false);
  // Checksums of hundreds of MB and unpacking take seconds: off this thread.
  const CatalogueVoice voice = voice_;
  // The worker gets its own copies, so it never reads members that this thread may change
  // meanwhile.
  const QString voicesFolder = voicesFolder_;
  const DownloadedFiles files = files_;
  const std::shared_ptr<std::atomic<bool>> stop = stopInstall_;
  // The destructor waits for the worker, so `this` outlives it; the result
  // comes back as a queued call, dropped if this object is gone by then.
  installer_.reset(QThread::create([this, voice, voicesFolder, files, stop] {
    QString folder, error;
    try {
      DownloadedFiles::verify(voice, files);
      std::vector<std::string> extras;
      // The first file is the archive and the rest are passed as extra files.
      for (qsizetype i = 1; i < voice.files.size(); ++i) extras.push_back(QFile::encodeName(files.path(voice.files[i])).toStdString());
      Engine::VoiceInstallLimits limits;
      const std::string installed = Engine::installVoice(
          QFile::encodeName(files.path(voice.files.first())).toStdString(), QFile::encodeName(voicesFolder).toStdString(),
          limits, [stop](std::uint64_t) { return !stop->load(); }, extras);
      folder = QFile::decodeName(QByteArray::fromStdString(installed));
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
    // Installed or refused, the downloaded archive is of no further use.
    // Deleting hundreds of MB takes a while: here, not on the window's thread
    // (which still removes the emptied folders).
    QDir(files.folder()).removeRecursively();
    QMetaObject::invokeMethod(this, [this, folder, error] { onInstallDone(folder, error); }, Qt::QueuedConnection);
  }));
  // Started after installer_ is set, so the worker's result cannot arrive before there is a thread
  // to wait for.
  installer_->start();
}

void VoiceDownload::onInstallDone(const QString& folder, const QString& error) {
  // The result is posted just before the worker function returns, so the thread may still be
  // running; a QThread must not be destroyed until it has finished.
  installer_->wait();
  installer_.reset();
  if (state_ == State::Cancelled) {
    // Cancelled while it was installing: a voice that made it anyway goes too.
    if (!folder.isEmpty()) QDir(folder).removeRecursively();
    files_.remove();
    received_ = 0;
    return;
  }
  // Whether it worked or not, these bytes are of no further use (the worker
  // deleted them): a refused download would be refused again.
  files_.remove();
  received_ = 0;
  // The partial folder is gone by now, so a later start() fetches everything again.
  if (!error.isEmpty()) return fail(error);
  // Set before the signals, so that their handlers can already ask for the folder.
  installedFolder_ = folder;
  setState(State::Installed);
  emit installed(folder);
}

}  // namespace Vexlora::Catalogue
