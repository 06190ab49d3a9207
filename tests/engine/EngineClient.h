// Drives the real vexlora-engine binary (beside the test executable) through
// its pipes and the wire protocol, and collects what it sends per request.
#pragma once

#include <QProcess>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "EngineProtocol.h"

class EngineClient {
 public:
  struct Result {
    bool begun = false;
    std::uint32_t sampleRate = 0;  // the voice's, from the catalog
    std::vector<std::int16_t> samples;
    std::vector<Vexlora::EngineProtocol::WordEvent> words;
    std::optional<bool> cancelled;    // set by Done
    // Set by Failed: its fields, joined by ": ", and its reason.
    std::optional<std::string> failure;
    Vexlora::EngineProtocol::FailureReason failureReason = Vexlora::EngineProtocol::FailureReason::Synthesis;
    std::vector<std::string> failureFields;
    std::vector<Vexlora::EngineProtocol::LoadingStage> loading;  // the Loading frames, in turn
    int audioFramesAfterEnd = 0;
    std::size_t largestAudioFrame = 0;  // in samples
    bool ended() const { return cancelled.has_value() || failure.has_value(); }
    double seconds() const { return sampleRate ? double(samples.size()) / sampleRate : 0.0; }
  };

  static constexpr std::uint32_t kGenerousCredit = 1u << 30;

  // The engine started through `wrapper` (a program and its arguments, for
  // instance valgrind) when one is given, with engineArguments (--jobs 3);
  // Hello is awaited for helloTimeoutMs.
  explicit EngineClient(const QStringList& wrapper = {}, int helloTimeoutMs = 30000,
                        const QStringList& engineArguments = {});
  ~EngineClient();

  const std::vector<Vexlora::EngineProtocol::VoiceInfo>& voices() const { return voices_; }
  // Milliseconds from the start of the process to its Hello (-1: none).
  double helloAfterMs() const { return helloAfterMs_; }
  // Index of a voice id in the catalog; fails the test (returns -1) when absent.
  int voiceIndex(const std::string& id) const;

  // names: the family names the text's document established (DocumentNames lines).
  void speak(std::uint32_t request, std::uint32_t voice, int rate, const std::u16string& text,
             const std::string& names = {});
  void cancel(std::uint32_t request);
  void credit(std::uint32_t bytes);
  void sendRaw(const std::string& bytes);
  void closeInput();

  // Reads frames until the request has ended (Done or Failed); false on
  // timeout or when the engine is gone.
  bool waitForEnd(std::uint32_t request, int timeoutMs = 120000);
  // Reads whatever arrives within the time.
  void pump(int ms);
  // Reads until done() holds; false on timeout.
  bool pumpUntil(const std::function<bool()>& done, int timeoutMs);
  // Grants generous credit, speaks and waits for the end.
  Result render(std::uint32_t voice, int rate, const std::u16string& text, const std::string& names = {});

  Result& result(std::uint32_t request) { return results_[request]; }
  QProcess& process() { return process_; }

 private:
  bool readAvailable();

  QProcess process_;
  Vexlora::EngineProtocol::FrameParser parser_{Vexlora::EngineProtocol::Direction::ToProgram};
  std::vector<Vexlora::EngineProtocol::VoiceInfo> voices_;
  bool sawHello_ = false;
  double helloAfterMs_ = -1;
  std::map<std::uint32_t, Result> results_;
  std::uint32_t nextRequest_ = 1000;
};

// A text spoken by the espeak-ng command line with a voice (16-bit samples
// at 22050 Hz), or nullopt when the command is missing or fails.
std::optional<std::vector<std::int16_t>> espeakCommandSamples(const QString& voice, const QString& text);

// Duration in seconds of the same, or a negative value.
double espeakCommandSeconds(const QString& voice, const QString& text);
