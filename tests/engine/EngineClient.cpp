/*
 * Runs the engine as a child process, feeds its standard output through one frame parser and sorts
 * what arrives into results_, keyed by request number. The constructor takes the Hello and the
 * voice list; later frames pass through readAvailable(), which the waiting methods call in short
 * slices, so frames are collected only while one of those methods runs. Speak, cancel and credit
 * messages go the other way through sendRaw(). The two functions at the end run the espeak-ng
 * command instead and share no state with the client.
 */
#include "EngineClient.h"

#include <cstring>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace EP = Vexlora::EngineProtocol;

EngineClient::EngineClient(const QStringList& wrapper, int helloTimeoutMs, const QStringList& engineArguments) {
  const QString engine = QCoreApplication::applicationDirPath() + "/vexlora-engine";
  if (wrapper.isEmpty()) {
    process_.setProgram(engine);
    process_.setArguments(engineArguments);
  } else {
    process_.setProgram(wrapper.front());
    // A wrapper of {"valgrind", "-q"} runs valgrind with -q, the engine's path and then the
    // engine's own arguments, in that order.
    process_.setArguments(wrapper.mid(1) << engine << engineArguments);
  }
  // Error output goes straight to the test's own, so standard output carries nothing but what
  // parser_ is fed.
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QElapsedTimer started;
  started.start();
  process_.start();
  if (!process_.waitForStarted(10000)) {
    qWarning("vexlora-engine did not start: %s", qPrintable(process_.errorString()));
    return;
  }
  QDeadlineTimer deadline(helloTimeoutMs);
  while (voices_.empty() && !deadline.hasExpired()) {
    process_.waitForReadyRead(100);
    const QByteArray bytes = process_.readAllStandardOutput();
    parser_.feed(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    while (auto frame = parser_.next()) {
      // The Hello first, at once; then the whole voice list, which the
      // requests' voice indexes refer to.
      if (frame->type != (sawHello_ ? EP::FrameType::Voices : EP::FrameType::Hello)) {
        qWarning("the engine did not start with Hello and Voices");
        return;
      }
      if (sawHello_) {
        voices_ = EP::decodeHello(frame->payload).voices;
        // Bytes fed beyond this frame stay in parser_, which readAvailable() goes on using.
        break;
      }
      sawHello_ = true;
      helloAfterMs_ = double(started.nsecsElapsed()) / 1e6;
    }
  }
}

EngineClient::~EngineClient() {
  if (process_.state() == QProcess::NotRunning) return;
  // The engine ends by itself once its input closes; kill() is for one that has not done so within
  // ten seconds. The second wait lets QProcess see the end before it is destroyed.
  process_.closeWriteChannel();
  if (!process_.waitForFinished(10000)) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

int EngineClient::voiceIndex(const std::string& id) const {
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    if (voices_[i].id == id) return static_cast<int>(i);
  }
  qWarning("voice %s not in the catalog", id.c_str());
  // Handed on to speak(), -1 becomes 4294967295, which is beyond the catalog and gives a sample
  // rate of 0.
  return -1;
}

// Sends the bytes unchanged, so a test can also send a malformed frame. With no event loop
// running, the wait is what pushes QProcess's buffer into the pipe.
void EngineClient::sendRaw(const std::string& bytes) {
  process_.write(bytes.data(), static_cast<qint64>(bytes.size()));
  process_.waitForBytesWritten(5000);
}

void EngineClient::speak(std::uint32_t request, std::uint32_t voice, int rate, const std::u16string& text,
                         const std::string& names) {
  // Known from now on; a voice's rate is the catalog's.
  results_[request].sampleRate = voice < voices_.size() ? voices_[voice].sampleRate : 0;
  sendRaw(EP::encode(EP::SpeakRequest{request, voice, rate, text, names}));
}

void EngineClient::cancel(std::uint32_t request) { sendRaw(EP::encode(EP::CancelRequest{request})); }
void EngineClient::credit(std::uint32_t bytes) { sendRaw(EP::encode(EP::CreditGrant{bytes})); }
void EngineClient::closeInput() { process_.closeWriteChannel(); }

bool EngineClient::readAvailable() {
  const QByteArray bytes = process_.readAllStandardOutput();
  // The result tells whether new bytes came, not whether they completed a frame; a partial frame
  // waits in parser_ for the rest.
  if (bytes.isEmpty()) return false;
  parser_.feed(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  while (auto frame = parser_.next()) {
    const EP::ToProgram message = EP::decodeToProgram(*frame);
    Result& r = results_[EP::requestOf(message)];
    if (const auto* audio = std::get_if<EP::AudioChunk>(&message)) {
      const std::string_view pcm = audio->samples;
      const std::size_t n = audio->sampleCount();
      for (std::size_t i = 0; i < n; ++i) {
        // Samples arrive low byte first: 0x34 0x12 gives 0x1234, and 0xff 0xff gives -1. Without
        // the unsigned casts a low byte of 0x80 or more would be sign-extended and overwrite the
        // high byte.
        r.samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(pcm[2 * i]) |
                                                      static_cast<unsigned char>(pcm[2 * i + 1]) << 8));
      }
      r.largestAudioFrame = std::max(r.largestAudioFrame, n);
      if (r.ended()) ++r.audioFramesAfterEnd;
    } else if (std::holds_alternative<EP::BeginMessage>(message)) {
      r.begun = true;
    } else if (const auto* word = std::get_if<EP::WordEvent>(&message)) {
      r.words.push_back(*word);
    } else if (const auto* done = std::get_if<EP::DoneMessage>(&message)) {
      // Any other status stores false rather than leaving the optional empty, so ended() holds
      // after either kind of Done.
      r.cancelled = done->status == EP::DoneStatus::Cancelled;
    } else if (const auto* failed = std::get_if<EP::FailedMessage>(&message)) {
      std::string joined;
      for (const std::string& field : failed->fields) joined += (joined.empty() ? "" : ": ") + field;
      // Set even when there are no fields, as an empty string, because ended() looks at whether a
      // value is present.
      r.failure = joined;
      r.failureReason = failed->reason;
      r.failureFields = failed->fields;
    } else if (const auto* loading = std::get_if<EP::LoadingMessage>(&message)) {
      r.loading.push_back(loading->stage);
    } else {
      qWarning("a second Hello");
    }
  }
  return true;
}

bool EngineClient::waitForEnd(std::uint32_t request, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  readAvailable();
  // Each read comes before the checks for time and process state, so an end that arrived in the
  // last slice still counts.
  while (!results_[request].ended()) {
    if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) return false;
    process_.waitForReadyRead(50);
    readAvailable();
  }
  return true;
}

void EngineClient::pump(int ms) {
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
    // Waits in slices of 1 to 50 ms: 120 ms remaining gives 50, 30 gives 30, and 0 gives 1.
    process_.waitForReadyRead(std::max<qint64>(1, std::min<qint64>(50, deadline.remainingTime())));
    readAvailable();
  }
}

bool EngineClient::pumpUntil(const std::function<bool()>& done, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) return false;
    // done() is tested between slices, so the call can run about 20 ms past its timeout.
    pump(20);
  }
  return true;
}

EngineClient::Result EngineClient::render(std::uint32_t voice, int rate, const std::u16string& text, const std::string& names) {
  // Numbers start at 1000, clear of the small ones that tests choose by hand. After a timeout the
  // returned copy holds what had arrived so far, and its ended() is false.
  const std::uint32_t request = nextRequest_++;
  credit(kGenerousCredit);
  speak(request, voice, rate, text, names);
  if (!waitForEnd(request)) qWarning("request %u did not end", request);
  return results_[request];
}

std::optional<std::vector<std::int16_t>> espeakCommandSamples(const QString& voice, const QString& text) {
  QTemporaryDir dir;
  const QString wav = dir.filePath("out.wav");
  QProcess espeak;
  espeak.start("espeak-ng", {"-v", voice, "-w", wav, text});
  if (!espeak.waitForFinished(60000) || espeak.exitStatus() != QProcess::NormalExit || espeak.exitCode() != 0) {
    return std::nullopt;
  }
  QFile file(wav);
  // A file of 44 bytes or fewer has no samples after its header and counts as a failure.
  if (!file.open(QIODevice::ReadOnly) || file.size() <= 44) return std::nullopt;
  const QByteArray data = file.readAll().mid(44);  // 16-bit mono at 22050 Hz after a plain header
  std::vector<std::int16_t> samples(static_cast<std::size_t>(data.size() / 2));
  // Copies the bytes as they stand, which gives the right values on a little-endian host; an odd
  // last byte is left out.
  std::memcpy(samples.data(), data.constData(), samples.size() * 2);
  return samples;
}

double espeakCommandSeconds(const QString& voice, const QString& text) {
  const auto samples = espeakCommandSamples(voice, text);
  // 44100 samples give 2.0 seconds; no real duration is negative, so -1.0 can only mean failure.
  return samples ? samples->size() / 22050.0 : -1.0;
}
