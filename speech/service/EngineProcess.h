// One vexlora-engine process: spawns it, takes its Hello and its voice list,
// sends frames to it and hands every frame it sends back to the owner.
// Starting never blocks: ready() follows the voice list; an engine that
// cannot start, exits, stays silent for the start timeout or then takes
// longer than the voice list timeout to list its voices (it looks through the
// voice folders after its Hello) is reported through failed() instead. After
// the start the same holds for an exit, a crash or a stream that cannot be
// parsed: failed() once, and the owner starts a new engine.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <string>
#include <vector>

#include "EngineProtocol.h"

namespace Vexlora {

class EngineProcess : public QObject {
  Q_OBJECT
 public:
  explicit EngineProcess(QString program, QStringList arguments = {}, QObject* parent = nullptr);
  ~EngineProcess() override;  // kills the process; it is reaped in the background

  // Spawns the engine and returns at once.
  void start(int helloTimeoutMs = 5000, int voiceListTimeoutMs = 20000);
  bool isReady() const { return state_ == State::Ready; }

  const std::vector<EngineProtocol::VoiceInfo>& voices() const { return voices_; }
  qint64 processId() const { return process_ ? process_->processId() : 0; }

  // Frames sent before the Hello wait in the pipe until the engine reads them.
  void send(const std::string& frame);
  // Ends the process at once, without waiting for it; no failed() follows.
  void kill();

  // Messages for the user when an engine cannot be started or ended badly,
  // with the last line it wrote on stderr; also for engines run for other
  // work (PinyinReading).
  static QString startFailedMessage(const QString& program, const QString& reason);
  static QString exitMessage(QProcess::ExitStatus status, int exitCode, const QByteArray& stderrText);
  static QString signalDescription(int signal);

 signals:
  void ready();
  void frameReceived(const Vexlora::EngineProtocol::Frame& frame);
  void failed(const QString& message);

 private:
  // Listing: the Hello came, the voice list has not yet.
  enum class State { Idle, Starting, Listing, Ready, Dead };

  void readOutput();
  void readErrors();
  void onFinished(int exitCode, QProcess::ExitStatus status);
  void onProcessError(QProcess::ProcessError error);
  void onHelloTimeout();
  void takeStartFrame(const EngineProtocol::Frame& frame);
  void fail(const QString& message);
  static QString lastWords(const QByteArray& stderrText);

  QString program_;
  QStringList arguments_;
  // Owned (a child); handed over to be reaped in the background by kill().
  QProcess* process_;
  QTimer helloTimer_;
  EngineProtocol::FrameParser parser_{EngineProtocol::Direction::ToProgram};
  std::vector<EngineProtocol::VoiceInfo> voices_;
  QByteArray stderrTail_;
  State state_ = State::Idle;
  int helloTimeoutMs_ = 0;
  int voiceListTimeoutMs_ = 0;
  QString failure_;  // why it died
};

}  // namespace Vexlora
