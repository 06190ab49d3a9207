#include "EngineProcess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Vexlora {

using EngineProtocol::Frame;
using EngineProtocol::FrameType;

namespace {
constexpr qsizetype kStderrTailBytes = 2000;

// Engines killed and not reaped yet. Should the program end first (a
// return from main, or exit() after an error), they are waited for then,
// briefly, since they are killed already: none is left behind as a zombie
// for a parent that no longer looks.
std::vector<QPointer<QProcess>>& unreaped() {
  static std::vector<QPointer<QProcess>> processes;
  return processes;
}

void reapAll() {
  for (QPointer<QProcess>& process : std::exchange(unreaped(), {})) {
    if (!process) continue;
    process->waitForFinished(1000);
    delete process;
  }
}

void reapAtExit(QProcess* process) {
  static const bool registered = [] {
    unreaped();  // made before the exit handler, so gone only after it ran
    qAddPostRoutine(reapAll);  // inside the application's destructor
    std::atexit(reapAll);      // exit() without it
    return true;
  }();
  (void)registered;
  std::erase_if(unreaped(), [](const QPointer<QProcess>& p) { return p.isNull(); });
  unreaped().emplace_back(process);
}
const QString kUnexpectedExit = QStringLiteral("语音引擎意外退出");
}  // namespace

EngineProcess::EngineProcess(QString program, QStringList arguments, QObject* parent)
    : QObject(parent), program_(std::move(program)), arguments_(std::move(arguments)), process_(new QProcess(this)) {
  process_->setProcessChannelMode(QProcess::SeparateChannels);
  helloTimer_.setSingleShot(true);
  connect(process_, &QProcess::readyReadStandardError, this, &EngineProcess::readErrors);
  connect(process_, &QProcess::readyReadStandardOutput, this, &EngineProcess::readOutput);
  connect(process_, &QProcess::finished, this, &EngineProcess::onFinished);
  connect(process_, &QProcess::errorOccurred, this, &EngineProcess::onProcessError);
  connect(&helloTimer_, &QTimer::timeout, this, &EngineProcess::onHelloTimeout);
}

void EngineProcess::onHelloTimeout() {
  if (state_ == State::Listing) {
    fail(QStringLiteral("语音引擎 %1 在 %2 秒内没有列出语音（查看语音文件夹花的时间太长）")
             .arg(program_)
             .arg(voiceListTimeoutMs_ / 1000));
    return;
  }
  fail(QStringLiteral("语音引擎 %1 在 %2 秒内没有应答").arg(program_).arg(helloTimeoutMs_ / 1000));
}

EngineProcess::~EngineProcess() { kill(); }

void EngineProcess::start(int helloTimeoutMs, int voiceListTimeoutMs) {
  if (state_ != State::Idle) return;
  state_ = State::Starting;
  helloTimeoutMs_ = helloTimeoutMs;
  voiceListTimeoutMs_ = voiceListTimeoutMs;
  helloTimer_.start(helloTimeoutMs);
  process_->start(program_, arguments_, QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void EngineProcess::send(const std::string& frame) {
  if (state_ == State::Idle || state_ == State::Dead) return;
  process_->write(frame.data(), static_cast<qint64>(frame.size()));
}

void EngineProcess::kill() {
  if (state_ != State::Dead && failure_.isEmpty()) failure_ = kUnexpectedExit;
  state_ = State::Dead;
  helloTimer_.stop();
  if (!process_) return;
  QProcess* dying = std::exchange(process_, nullptr);
  dying->disconnect(this);
  // Later, not now: this may run inside one of the QProcess's own signals.
  if (dying->state() == QProcess::NotRunning) {
    dying->deleteLater();
    return;
  }
  dying->kill();
  // Reaped in the background: the QProcess lives until finished() says the
  // process is gone, since deleting it before would wait for that.
  dying->setParent(nullptr);
  connect(dying, &QProcess::finished, dying, &QObject::deleteLater);
  reapAtExit(dying);
}

void EngineProcess::readOutput() {
  // The owner may kill this process while it handles a frame.
  const auto running = [this] {
    return process_ && (state_ == State::Starting || state_ == State::Listing || state_ == State::Ready);
  };
  try {
    // A file's audio fills the engine's pipe (a megabyte): read whole, it
    // would sit here twice more, as the bytes read and in the parser. In
    // pieces, each parsed before the next is read, only one frame waits.
    static constexpr qint64 kPiece = 64 * 1024;
    QByteArray piece(kPiece, Qt::Uninitialized);
    while (running()) {
      const qint64 read = process_->read(piece.data(), kPiece);
      if (read <= 0) break;
      parser_.feed(piece.constData(), static_cast<std::size_t>(read));
      while (running()) {
        std::optional<Frame> frame = parser_.next();
        if (!frame) break;
        if (state_ == State::Ready) {
          emit frameReceived(*frame);
        } else {
          takeStartFrame(*frame);
        }
      }
    }
  } catch (const EngineProtocol::ProtocolError& e) {
    const QString what = QString::fromUtf8(e.what());
    fail(state_ != State::Ready ? QStringLiteral("语音引擎的应答无法识别：%1").arg(what)
                                   : QStringLiteral("语音引擎的输出无法识别（%1）").arg(what));
  }
}

// The Hello, then the voice list; anything else before them is a fault.
void EngineProcess::takeStartFrame(const Frame& frame) {
  if (state_ == State::Starting) {
    if (frame.type != FrameType::Hello) throw EngineProtocol::ProtocolError("第一帧不是问候帧");
    EngineProtocol::decodeHello(frame.payload);  // checks the version
    state_ = State::Listing;
    helloTimer_.start(voiceListTimeoutMs_);
    return;
  }
  if (frame.type != FrameType::Voices) throw EngineProtocol::ProtocolError("问候帧之后不是语音列表帧");
  voices_ = EngineProtocol::decodeHello(frame.payload).voices;
  state_ = State::Ready;
  helloTimer_.stop();
  emit ready();
}

void EngineProcess::readErrors() {
  if (!process_) return;
  stderrTail_ += process_->readAllStandardError();
  if (stderrTail_.size() > kStderrTailBytes) stderrTail_ = stderrTail_.right(kStderrTailBytes);
}

void EngineProcess::onFinished(int exitCode, QProcess::ExitStatus status) {
  if (state_ == State::Dead || state_ == State::Idle) return;
  readOutput();
  readErrors();
  if (state_ == State::Dead) return;
  fail(exitMessage(status, exitCode, stderrTail_));
}

void EngineProcess::onProcessError(QProcess::ProcessError error) {
  if (error != QProcess::FailedToStart || state_ != State::Starting) return;
  fail(startFailedMessage(program_, process_->errorString()));
}

void EngineProcess::fail(const QString& message) {
  if (state_ == State::Dead) return;
  failure_ = message;
  kill();
  emit failed(message);
}

QString EngineProcess::startFailedMessage(const QString& program, const QString& reason) {
  // QProcess says "No such file or directory" for a file it may not run:
  // the file itself tells the real cause.
  const QFileInfo file(program);
  QString why = reason;
  if (program.contains(QLatin1Char('/'))) {
    if (!file.exists()) {
      why = QStringLiteral("文件不存在");
    } else if (file.isDir()) {
      why = QStringLiteral("这是一个文件夹，不是程序");
    } else if (!file.isExecutable()) {
      why = QStringLiteral("文件存在，但没有执行权限");
    }
  }
  return QStringLiteral("无法启动语音引擎 %1：%2").arg(program, why);
}

// A signal's name with what it usually means for a process that got it.
QString EngineProcess::signalDescription(int signal) {
  const char* abbreviation = sigabbrev_np(signal);
  const QString name = abbreviation ? QStringLiteral("SIG") + QString::fromLatin1(abbreviation)
                                    : QStringLiteral("信号 %1").arg(signal);
  QString meaning;
  switch (signal) {
    case SIGSEGV: meaning = QStringLiteral("非法内存访问"); break;
    case SIGBUS: meaning = QStringLiteral("内存访问错误"); break;
    case SIGABRT: meaning = QStringLiteral("程序自行中止"); break;
    case SIGILL: meaning = QStringLiteral("非法指令"); break;
    case SIGFPE: meaning = QStringLiteral("算术错误"); break;
    case SIGKILL: meaning = QStringLiteral("被强制结束，可能是内存不足"); break;
    case SIGTERM: meaning = QStringLiteral("被要求结束"); break;
    case SIGINT: meaning = QStringLiteral("被中断"); break;
    case SIGXCPU: meaning = QStringLiteral("超出 CPU 时间限制"); break;
    case SIGXFSZ: meaning = QStringLiteral("超出文件大小限制"); break;
    default: break;
  }
  return meaning.isEmpty() ? name : QStringLiteral("%1，%2").arg(name, meaning);
}

QString EngineProcess::exitMessage(QProcess::ExitStatus status, int exitCode, const QByteArray& stderrText) {
  const QString detail = lastWords(stderrText);
  // After a crash QProcess gives the signal's number as the exit code.
  const QString how = status == QProcess::CrashExit
                          ? QStringLiteral("（进程被信号终止：%1%2）").arg(signalDescription(exitCode), detail)
                                                    : QStringLiteral("（退出码 %1%2）").arg(exitCode).arg(detail);
  return kUnexpectedExit + how;
}

// The engine's last words on stderr, if any.
QString EngineProcess::lastWords(const QByteArray& stderrText) {
  const QString text = QString::fromUtf8(stderrText).trimmed();
  if (text.isEmpty()) return {};
  return QStringLiteral("：") + text.section(QLatin1Char('\n'), -1);
}

}  // namespace Vexlora
