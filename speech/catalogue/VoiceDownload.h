// Downloads one catalogue voice and installs it: its files are streamed into
// the hidden partial folder (DownloadedFiles) through Qt Network with the
// system proxy, resumed with HTTP Range after a dropped connection, a pause
// or a restart, retried with back-off on timeouts and server errors, tried
// from the next source (the mirror) when one fails, and followed through
// redirects only to http(s). When every file is there, a worker thread checks
// sizes and checksums and hands the archive to the voice installer, which
// puts a whole voice in place or nothing. Lives on the thread that made it
// (the window's): all network work is asynchronous, the disk-heavy steps run
// on the worker.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <memory>

#include "DownloadedFiles.h"
#include "VoiceCatalogue.h"

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace Vexlora::Catalogue {

struct DownloadOptions {
  // Replaces scheme and host of every release URL and is tried first:
  // "https://mirror.example/gh" makes https://github.com/a/b of https://mirror.example/gh/a/b.
  QString mirrorBase;
  int transferTimeoutMs = 30000;  // no byte for this long: the attempt failed
  QList<int> retryDelaysMs{1000, 4000, 15000};  // one retry per delay, per source
};

class VoiceDownload : public QObject {
  Q_OBJECT
 public:
  enum class State { Idle, Downloading, Paused, Installing, Installed, Failed, Cancelled };
  Q_ENUM(State)

  VoiceDownload(CatalogueVoice voice, QString voicesFolder, QNetworkAccessManager* network, DownloadOptions options,
                QObject* parent = nullptr);
  // Stops the transfer and keeps the partial files for a later start; waits
  // for an installation under way to stop (it is cancelled first).
  ~VoiceDownload() override;

  const CatalogueVoice& voice() const { return voice_; }
  State state() const { return state_; }
  // Starts, or resumes after pause() or a failure.
  void start();
  void pause();
  // Stops and removes every partial file of this voice.
  void cancel();

  qint64 received() const { return received_; }  // bytes on disk, all files
  qint64 total() const;                          // known or announced total
  double bytesPerSecond() const { return speed_; }
  int secondsLeft() const;  // -1 while unknown
  QString installedFolder() const { return installedFolder_; }
  QString errorMessage() const { return error_; }

 signals:
  void stateChanged(Vexlora::Catalogue::VoiceDownload::State state);
  void progressed();  // at most ten times a second
  void failed(const QString& message);
  void installed(const QString& folder);

 private:
  void setState(State state);
  void fail(const QString& message);
  void checkFreeSpace() const;
  QStringList sourcesOf(const CatalogueFile& file) const;
  void requestFile();
  void onReadyRead();
  bool openPartial();
  void onFinished();
  // Starts the next back-off wait; false when the retries are used up.
  bool retryLater();
  void retryOrNextSource(const QString& reason);
  void nextFile();
  void beginInstall();
  void onInstallDone(const QString& folder, const QString& error);
  void countBytes(qint64 n);
  void failWriting();
  void stopReply();

  CatalogueVoice voice_;
  QString voicesFolder_;
  DownloadedFiles files_;
  QPointer<QNetworkAccessManager> network_;
  DownloadOptions options_;

  State state_ = State::Idle;
  int fileIndex_ = 0;
  int sourceIndex_ = 0;
  int attempt_ = 0;
  qint64 offset_ = 0;            // where this attempt's bytes start
  qint64 attemptBytes_ = 0;      // bytes this attempt wrote
  qint64 expectedEnd_ = -1;      // where this attempt's bytes end by the server's word, -1 unknown
  QUrl redirectTarget_;          // where the next request of this attempt goes
  int redirects_ = 0;
  QPointer<QNetworkReply> reply_;
  QFile partial_;
  QTimer* retryTimer_;
  QString error_;
  QString installedFolder_;

  // Held on the partial folder while downloading or installing, so that the
  // clean-up at another start (CrashLeftovers.h) leaves it alone.
  int folderLock_ = -1;

  qint64 received_ = 0;
  double speed_ = 0;
  QElapsedTimer clock_;
  qint64 lastSampleMs_ = 0;
  qint64 lastSampleBytes_ = 0;
  qint64 lastSignalMs_ = -1000;

  std::unique_ptr<QThread> installer_;
  std::shared_ptr<std::atomic<bool>> stopInstall_;
};

}  // namespace Vexlora::Catalogue
