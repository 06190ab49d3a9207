// One vexlora-engine process: spawns it, waits for its Hello, sends frames to
// it and hands every frame it sends back to the owner. An exit, a crash or a
// stream that cannot be parsed is reported once through failed(); after that
// the process is dead and the owner starts a new one.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <string>
#include <vector>

#include "EngineProtocol.h"

namespace Vexlora {

class EngineProcess : public QObject {
  Q_OBJECT
 public:
  explicit EngineProcess(QString program, QObject* parent = nullptr);
  ~EngineProcess() override;  // kills the process and reaps it

  // Spawns the engine and waits (blocking, at most helloTimeoutMs) for its
  // Hello. Throws when it cannot start, exits or stays silent.
  void start(int helloTimeoutMs = 5000);

  const std::vector<EngineProtocol::VoiceInfo>& voices() const { return voices_; }
  bool isAlive() const { return alive_; }
  qint64 processId() const { return process_.processId(); }

  void send(const std::string& frame);
  // Ends the process at once; no failed() follows.
  void kill();

  // Messages for the user when an engine cannot be started or ended badly,
  // with the last line it wrote on stderr; also for engines run for other
  // work (PinyinReading).
  static QString startFailedMessage(const QString& program, const QString& reason);
  static QString exitMessage(QProcess::ExitStatus status, int exitCode, const QByteArray& stderrText);

 signals:
  void frameReceived(const Vexlora::EngineProtocol::Frame& frame);
  void failed(const QString& message);

 private:
  void readOutput();
  void readErrors();
  void onFinished(int exitCode, QProcess::ExitStatus status);
  void fail(const QString& message);
  static QString lastWords(const QByteArray& stderrText);

  QString program_;
  QProcess process_;
  EngineProtocol::FrameParser parser_{EngineProtocol::Direction::ToProgram};
  std::vector<EngineProtocol::VoiceInfo> voices_;
  QByteArray stderrTail_;
  bool alive_ = false;
};

}  // namespace Vexlora
