#include "SpeechService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "DeviceOutput.h"
#include "EngineProcess.h"
#include "EngineProtocol.h"
#include "FileOutput.h"
#include "FileWriteQueue.h"
#include "RequestPieces.h"
#include "SoundFileStream.h"
#include "SpeechChannel.h"
#include "SpeechFailure.h"

namespace Vexlora {

namespace {
const QString kEngineName = QStringLiteral("vexlora-engine");
// The engine takes no more; beyond the cores they only share them.
constexpr int kMaxExportJobs = 16;
// More processes than this gain little: the program's own work and the disk
// take their share, and every process holds its voices in memory.
constexpr int kDefaultExportJobsAtMost = 4;

[[noreturn]] void refuse(const QString& message) { throw SpeechFailure(SpeechError::Request, message); }
}  // namespace

SpeechService::SpeechService(QObject* parent)
    : QObject(parent), exportJobs_(std::clamp(QThread::idealThreadCount(), 1, kDefaultExportJobsAtMost)) {}

SpeechService::~SpeechService() {
  // Silence first, then the engines.
  if (device_) device_->disconnect(this);
  if (file_) file_->disconnect(this);
  device_.reset();
  file_.reset();
}

void SpeechService::setEnginePath(const QString& path) { enginePath_ = path; }

void SpeechService::setExportJobs(int jobs) {
  if (jobs < 1 || jobs > kMaxExportJobs) {
    refuse(tr("同时合成的进程数应在 1 到 %1 之间，而不是 %2。").arg(kMaxExportJobs).arg(jobs));
  }
  exportJobs_ = jobs;
}

void SpeechService::setLimits(const SpeechLimits& limits) {
  limits_ = limits;
  if (device_) device_->setLimits(limits);
  if (file_) file_->setLimits(limits);
}

QString SpeechService::enginePath() const {
  if (!enginePath_.isEmpty()) return enginePath_;
  const QDir here(QCoreApplication::applicationDirPath());
  const QString beside = here.filePath(kEngineName);
  if (QFileInfo(beside).isExecutable()) return beside;
  return QDir::cleanPath(here.filePath(QStringLiteral(VEXLORA_LIBEXEC_RELATIVE "/") + kEngineName));
}

std::vector<InstalledVoice> SpeechService::voices(bool forExport) {
  if (!listed_) (stream_ || forExport ? fileChannel() : deviceChannel()).listVoices();
  std::vector<InstalledVoice> voices;
  voices.reserve(catalogue_.size());
  for (const auto& info : catalogue_)
    voices.push_back({QString::fromStdString(info.id), QString::fromStdString(info.description)});
  return voices;
}

void SpeechService::reloadVoices() {
  if (device_) device_->disconnect(this);
  if (file_) file_->disconnect(this);
  device_.reset();
  file_.reset();
  catalogue_.clear();
  listed_ = false;
  // Nothing is left to pause or to have failed.
  paused_ = false;
  failed_ = false;
  updateState();
}

void SpeechService::setEventInterests(int interests) { eventInterests_ = interests; }

void SpeechService::setVoice(int index) {
  if (index < 0) refuse(tr("无效的语音"));
  voice_ = index;
}

void SpeechService::setRate(int rate) {
  if (rate < -10 || rate > 10) refuse(tr("语速超出范围：%1（应在 -10 到 10 之间）").arg(rate));
  rate_ = rate;
}

void SpeechService::setFadeLevel(int percent) {
  if (percent < 0 || percent > 100) refuse(tr("淡出音量超出范围：%1（应在 0 到 100 之间）").arg(percent));
  fadeLevel_ = percent;
  if (device_) device_->setGain(percent);
}

void SpeechService::setVolume(int volume) {
  if (volume < 0 || volume > 100) refuse(tr("音量超出范围：%1（应在 0 到 100 之间）").arg(volume));
  volume_ = volume;
}

int SpeechService::speak(const QString& text, bool purgeFirst, const QString& textBefore) {
  SpeechChannel& channel = stream_ ? fileChannel() : deviceChannel();
  if (purgeFirst) {
    if (stream_ && exporting_) {
      // A purged export completes no file (the channel may fall idle within
      // purge()); a file being completed is given up, unless it has already
      // taken its name.
      exportSpoiled_ = true;
      if (!completions_.empty()) {
        for (const auto& file : exportFiles_)
          if (file) file->writeQueue().discard();
      }
    }
    channel.purge();
    clearError();
    // The export ends here for its listeners, though the engine may still
    // be finishing the cancelled request: an export spoken right after this
    // one is reported on its own.
    if (stream_ && exporting_) finishExport(false);
    updateState();
  }
  if (text.isEmpty() && purgeFirst) return 0;
  // The engine gets a long text piece by piece; only the word positions,
  // which are ints, bound it.
  if (text.size() > qsizetype(std::numeric_limits<int>::max())) {
    refuse(tr("文本太长：%1 个字符，一次最多能朗读 %2 个字符").arg(text.size()).arg(std::numeric_limits<int>::max()));
  }
  if (stream_ && !stream_->writeQueue().hasFile())
    throw SpeechFailure(SpeechError::OutputFile, tr("无法写入声音文件：文件流没有打开"));
  SpeechRequest request;
  request.stream = nextStream_;
  request.text = text;
  request.textBefore = textBefore;
  request.voice = voice_;
  request.rate = rate_;
  request.volume = volume_;
  request.file = stream_;
  failed_ = false;
  clearError();  // a failure belongs to the requests it ended, not to this one
  if (stream_) {
    if (!exporting_) exportSpoiled_ = false;
    exporting_ = true;
    exportStream_ = nextStream_;
    exportLengths_[nextStream_] = int(text.size());
    if (std::find(exportFiles_.begin(), exportFiles_.end(), stream_) == exportFiles_.end())
      exportFiles_.push_back(stream_);
  }
  try {
    channel.enqueue(std::move(request));
  } catch (...) {
    if (stream_) {
      exportLengths_.erase(nextStream_);
      if (!file_->isBusy()) exporting_ = false;
    }
    throw;
  }
  updateState();
  return nextStream_++;
}

void SpeechService::pause() {
  deviceChannel().setPaused(true);
  paused_ = true;
  updateState();
}

void SpeechService::resume() {
  deviceChannel().setPaused(false);
  paused_ = false;
  updateState();
}

void SpeechService::setOutputStream(SoundFileStream* stream) { stream_ = stream; }

bool SpeechService::isBusy() const {
  const SpeechChannel* channel = currentChannel();
  // An export's files being completed are part of the export.
  return channel && (channel->isBusy() || (stream_ && !completions_.empty()));
}

SpeechChannel& SpeechService::deviceChannel() {
  if (!device_) {
    device_ = std::make_unique<SpeechChannel>([this] { return enginePath(); }, std::make_unique<DeviceOutput>());
    device_->setLimits(limits_);
    device_->setPieces(RequestPieces(RequestPieces::kDefaultLength, RequestPieces::kFirstAloudLength));
    device_->setPaused(paused_);
    device_->setGain(fadeLevel_);
    wire(*device_);
    // Reading aloud runs in the background: its failures are reported.
    connect(device_.get(), &SpeechChannel::failed, this,
            [this](SpeechError reason, const QString& message) { onFailure(reason, message, true); });
  }
  return *device_;
}

SpeechChannel& SpeechService::fileChannel() {
  if (!file_) {
    file_ = std::make_unique<SpeechChannel>([this] { return enginePath(); }, std::make_unique<FileOutput>(),
                                            [this] { return QStringList{QStringLiteral("--jobs"), QString::number(exportJobs_)}; });
    file_->setLimits(limits_);
    // Idle starts the completion of the export's files before the state is
    // worked out, so the state stays Synthesizing until they are complete.
    connect(file_.get(), &SpeechChannel::idle, this, &SpeechService::onExportIdle);
    wire(*file_);
    // An export's failure goes to its own listeners, not to errorOccurred.
    connect(file_.get(), &SpeechChannel::failed, this, &SpeechService::onExportFailure);
    connect(file_.get(), &SpeechChannel::streamStarted, this, &SpeechService::exportStarted);
    connect(file_.get(), &SpeechChannel::word, this, [this](int stream, int position, int length) {
      const auto it = exportLengths_.find(stream);
      if (it != exportLengths_.end()) emit exportProgress(stream, position + length, it->second);
    });
    connect(file_.get(), &SpeechChannel::streamEnded, this, [this](int stream) { exportLengths_.erase(stream); });
  }
  return *file_;
}

SpeechChannel* SpeechService::currentChannel() const { return stream_ ? file_.get() : device_.get(); }

void SpeechService::wire(SpeechChannel& channel) {
  connect(&channel, &SpeechChannel::streamStarted, this, &SpeechService::streamStarted);
  connect(&channel, &SpeechChannel::streamEnded, this, &SpeechService::streamEnded);
  connect(&channel, &SpeechChannel::word, this, &SpeechService::word);
  connect(&channel, &SpeechChannel::idle, this, &SpeechService::updateState);
  connect(&channel, &SpeechChannel::voiceLoading, this, &SpeechService::voiceLoading);
  connect(&channel, &SpeechChannel::voiceLoaded, this, &SpeechService::voiceLoaded);
  connect(&channel, &SpeechChannel::voicesListed, this, [this](const std::vector<EngineProtocol::VoiceInfo>& voices) {
    if (listed_) return;
    catalogue_ = voices;
    listed_ = true;
    emit voicesChanged();
  });
  connect(&channel, &SpeechChannel::listingFailed, this,
          [this](const QString& message) { emit errorOccurred(SpeechError::EngineStart, message); });
}

void SpeechService::clearError() {
  errorReason_ = SpeechError::None;
  errorString_.clear();
}

void SpeechService::onFailure(SpeechError reason, const QString& message, bool report) {
  failed_ = true;
  if (errorReason_ == SpeechError::None) {
    errorReason_ = reason;
    errorString_ = message;
  }
  updateState();
  if (report) emit errorOccurred(reason, message);
}

void SpeechService::onExportFailure(SpeechError reason, const QString& message) {
  const bool first = exporting_ && !exportSpoiled_;
  exportSpoiled_ = true;
  onFailure(reason, message, false);
  if (first) emit exportFailed(exportStream_, reason, message);
}

void SpeechService::onExportIdle() {
  if (!exporting_ || !completions_.empty()) return;
  if (exportSpoiled_) return finishExport(false);
  completeExportFiles();
  if (completions_.empty()) finishExport(true);
}

// Everything is rendered: the files are completed on their streams' own
// threads (the final flush, fsync and rename of a big file take seconds),
// and the export finishes when they report.
void SpeechService::completeExportFiles() {
  for (const auto& file : exportFiles_) {
    if (!file || !file->writeQueue().hasFile()) continue;
    FileWriteQueue& queue = file->writeQueue();
    connect(&queue, &FileWriteQueue::completed, this, &SpeechService::onFileCompleted, Qt::UniqueConnection);
    completions_.insert(queue.complete());
  }
  updateState();
}

void SpeechService::onFileCompleted(bool ok, const QString& message, quint64 ticket) {
  // A completion given up by a purge may still report, even while a later
  // export on the same file stream waits for its own.
  if (completions_.erase(ticket) == 0) return;
  if (!ok && !message.isEmpty()) onExportFailure(SpeechError::OutputFile, message);
  // Not ok without a message: the file was discarded meanwhile.
  if (!ok) exportSpoiled_ = true;
  // Requests spoken meanwhile to another stream finish the export later.
  if (completions_.empty() && !(file_ && file_->isBusy())) onExportIdle();
}

void SpeechService::finishExport(bool ok) {
  exporting_ = false;
  completions_.clear();
  exportLengths_.clear();
  exportFiles_.clear();
  updateState();
  emit exportFinished(exportStream_, ok);
}

// Paused first: the window's pause warning follows Pause and Resume alone,
// whatever is queued; then an export, then reading aloud, then the outcome
// of the last request.
void SpeechService::updateState() {
  SpeechState next = SpeechState::Ready;
  if (paused_) next = SpeechState::Paused;
  else if ((file_ && file_->isBusy()) || !completions_.empty()) next = SpeechState::Synthesizing;
  else if (device_ && device_->isBusy()) next = SpeechState::Speaking;
  else if (failed_) next = SpeechState::Error;
  if (next == state_) return;
  state_ = next;
  emit stateChanged(state_);
}

}  // namespace Vexlora
