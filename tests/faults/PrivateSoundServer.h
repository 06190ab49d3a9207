// A PulseAudio server of the test's own, in a private runtime folder, with a
// null sink as its default sink and a low-latency reader on that sink's
// monitor (without one a new stream stalls). Clients reach it only through
// environment(); the server of the caller's session is never touched.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <sys/types.h>

namespace FaultsTest {

class PrivateSoundServer {
 public:
  static inline const QString kSink = QStringLiteral("faults_null");

  // True when the pulseaudio program is installed.
  static bool isInstalled();
  // An environment in which no sound server can be reached: an empty private
  // runtime folder, no PULSE_SERVER.
  static QProcessEnvironment environmentFor(const QString& runtimeDir);

  PrivateSoundServer() = default;
  ~PrivateSoundServer();  // stops the server if it still runs
  PrivateSoundServer(const PrivateSoundServer&) = delete;
  PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

  // Starts the server and waits until it answers; after stop() it starts a
  // new one in the same runtime folder. Throws std::runtime_error.
  void start();
  // The environment a client of this server runs in.
  QProcessEnvironment environment() const;
  // Ends the server: politely (pulseaudio --kill) or with SIGKILL. Waits
  // until its process is gone.
  void stop(bool hard);
  // Stops the server's process where it stands (SIGSTOP): it keeps its
  // socket and connections but answers nothing, until thawed (SIGCONT).
  void freeze(bool frozen);
  bool isRunning() const;
  // How many client streams play on the server now.
  int playingStreams() const;

 private:
  QString runPulseTool(const QString& program, const QStringList& args, int* exitCode = nullptr) const;

  QTemporaryDir runtime_;
  QProcess monitor_;
  pid_t pid_ = 0;
};

}  // namespace FaultsTest
