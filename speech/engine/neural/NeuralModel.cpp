#include "NeuralModel.h"

#include <cctype>
#include <exception>
#include <regex>
#include <stdexcept>
#include <thread>

#include "EngineProtocol.h"
#include "ModelMemory.h"
#include "NeuralModelConfig.h"
#include "SherpaOnnxLibrary.h"
#include "TokenCheck.h"

namespace Vexlora::Engine {

namespace {

namespace EP = EngineProtocol;

std::string folderName(const std::string& folder) {
  const std::size_t slash = folder.find_last_of('/');
  return slash == std::string::npos ? folder : folder.substr(slash + 1);
}

// ONNX Runtime's own words without the source location and function it
// prefixes them with ("...failed:/path/model.cc:192 Model::Model(...) Unsupported...").
std::string runtimeWords(const std::string& what) {
  std::string words = what;
  const std::size_t failed = words.find(" failed:");
  if (failed != std::string::npos) {
    const std::size_t signatureEnd = words.find(") ", failed);
    if (signatureEnd != std::string::npos) words = words.substr(signatureEnd + 2);
  }
  while (!words.empty() && std::isspace(static_cast<unsigned char>(words.back()))) words.pop_back();
  return words;
}

// A model stamped with a newer IR version or opset than the runtime knows:
// both versions when ONNX Runtime names them.
std::vector<std::string> newerRuntimeFailure(const std::string& what) {
  static const std::regex ir(R"(model IR version: (\d+), max supported IR version: (\d+))");
  static const std::regex opset(R"(Opset (\d+) is under development.*till opset (\d+))");
  std::smatch m;
  if (std::regex_search(what, m, ir)) return {EP::FailureDetail::ModelNewerIr, m[1].str(), m[2].str()};
  if (std::regex_search(what, m, opset)) return {EP::FailureDetail::ModelNewerOpset, m[1].str(), m[2].str()};
  return {EP::FailureDetail::ModelNewer, runtimeWords(what)};
}

// ONNX Runtime says why a model does not load in English; the program tells
// the user the reason that matters, with the original words for a report.
std::vector<std::string> loadFailure(const std::string& what) {
  if (what.find("IR version") != std::string::npos || what.find("opset") != std::string::npos) {
    return newerRuntimeFailure(what);
  }
  if (what.find("bad_alloc") != std::string::npos || what.find("alloc") != std::string::npos) {
    return {EP::FailureDetail::ModelOutOfMemory, runtimeWords(what)};
  }
  if (what.find("Protobuf parsing failed") != std::string::npos || what.find("Load model") != std::string::npos) {
    return {EP::FailureDetail::ModelDamaged, runtimeWords(what)};
  }
  return {EP::FailureDetail::ModelRuntimeSaid, what};
}

struct Generation {
  const NeuralModel::AudioCallback& audio;
  bool stopped = false;
  std::exception_ptr error;
};

std::int32_t onAudio(const float* samples, std::int32_t n, float, void* arg) {
  auto* generation = static_cast<Generation*>(arg);
  if (generation->stopped) return 0;
  // An exception must not unwind through sherpa-onnx's frames: it stops
  // the generation and is thrown again once sherpa-onnx has returned.
  try {
    if (n > 0 && !generation->audio(samples, static_cast<std::size_t>(n))) generation->stopped = true;
  } catch (...) {
    generation->error = std::current_exception();
    generation->stopped = true;
  }
  return generation->stopped ? 0 : 1;
}

}  // namespace

NeuralModel::NeuralModel(std::string folder, VoiceFolderLayout layout, OnnxMetadata metadata)
    : folder_(std::move(folder)), layout_(std::move(layout)), metadata_(std::move(metadata)) {}

NeuralModel::~NeuralModel() {
  if (tts_) library_->destroyTts(tts_);
}

std::uint32_t NeuralModel::sampleRate() const {
  if (loadedSampleRate_) return loadedSampleRate_;
  const auto it = metadata_.find("sample_rate");
  if (it != metadata_.end()) {
    try {
      const int rate = std::stoi(it->second);
      if (rate >= 8000 && rate <= 192000) return static_cast<std::uint32_t>(rate);
    } catch (const std::exception&) {
    }
  }
  return 22050;
}

void NeuralModel::load() {
  if (tts_) return;
  if (!failure_.empty()) throw EP::RequestFailure(EP::FailureReason::VoiceModel, failure_);
  library_ = &SherpaOnnxLibrary::get();  // its own failure: not this model's fault
  try {
    // Read again: a model whose metadata could not be read for the voice
    // list says here what is wrong with it.
    metadata_ = readOnnxMetadata(folder_ + '/' + layout_.model);
    checkTokens(folder_, layout_, metadata_);
    checkModelFitsInMemory(folder_, layout_);
    const unsigned cores = std::thread::hardware_concurrency();
    config_ = std::make_unique<NeuralModelConfig>(folder_, layout_, cores >= 2 ? 2 : 1);
    tts_ = library_->createTts(&config_->get());
    if (!tts_) throw EP::RequestFailure(EP::FailureReason::VoiceModel, {EP::FailureDetail::ModelIncomplete});
    const std::int32_t rate = library_->sampleRate(tts_);
    if (rate < 8000 || rate > 192000) {
      throw EP::RequestFailure(EP::FailureReason::VoiceModel, {EP::FailureDetail::ModelSampleRate, std::to_string(rate)});
    }
    loadedSampleRate_ = static_cast<std::uint32_t>(rate);
  } catch (const std::exception& e) {
    if (tts_) library_->destroyTts(tts_);
    tts_ = nullptr;
    const auto* known = dynamic_cast<const EP::RequestFailure*>(&e);
    const std::vector<std::string> detail = known ? known->fields() : loadFailure(e.what());
    failure_ = {EP::FailureDetail::Model, folderName(folder_)};
    failure_.insert(failure_.end(), detail.begin(), detail.end());
    throw EP::RequestFailure(EP::FailureReason::VoiceModel, failure_);
  }
}

bool NeuralModel::generate(const std::string& text, int speaker, float speed, const AudioCallback& audio) {
  load();
  SherpaOnnxGenerationConfig config{};
  config.silence_scale = 0.2f;
  config.speed = speed;
  config.sid = speaker;
  Generation generation{audio, false, nullptr};
  const SherpaOnnxGeneratedAudio* result = nullptr;
  try {
    result = library_->generate(tts_, text.c_str(), &config, &onAudio, &generation);
  } catch (const std::exception& e) {
    throw EP::RequestFailure(EP::FailureReason::Synthesis, {EP::FailureDetail::ModelSynthesis, folderName(folder_), e.what()});
  }
  // The whole audio comes back as well; it was delivered piece by piece.
  if (result) library_->destroyAudio(result);
  if (generation.error) std::rethrow_exception(generation.error);
  return !generation.stopped;
}

}  // namespace Vexlora::Engine
