// The part of sherpa-onnx's C API the engine uses, declared exactly as in
// sherpa-onnx/c-api/c-api.h of release v1.13.4 (commit 14280725), the
// release scripts/install-deps.sh installs. The config structs change
// between releases: a library of another release is refused at load time
// (SherpaOnnxLibrary), never called with these layouts.
#pragma once

#include <cstdint>

extern "C" {

// Order and types are the binary contract with the library. On a 64-bit platform the four paths
// take 32 bytes and the floats 12, then 4 bytes of padding put dict_dir at offset 48 and make the
// size 56. The strings are bare pointers, so whoever fills the struct must keep them alive during
// the call.
typedef struct SherpaOnnxOfflineTtsVitsModelConfig {
  const char *model;
  const char *lexicon;
  const char *tokens;
  const char *data_dir;
  float noise_scale;
  float noise_scale_w;
  // A multiplier on durations: above 1 speech gets slower, below 1 faster.
  float length_scale;
  const char *dict_dir;
} SherpaOnnxOfflineTtsVitsModelConfig;

// The acoustic model yields a spectrogram and the vocoder turns it into sound, hence two model
// paths.
typedef struct SherpaOnnxOfflineTtsMatchaModelConfig {
  const char *acoustic_model;
  const char *vocoder;
  const char *lexicon;
  const char *tokens;
  const char *data_dir;
  float noise_scale;
  float length_scale;
  const char *dict_dir;
} SherpaOnnxOfflineTtsMatchaModelConfig;

// One model serves many speakers, whose style data lies in the voices file.
typedef struct SherpaOnnxOfflineTtsKokoroModelConfig {
  const char *model;
  const char *voices;
  const char *tokens;
  const char *data_dir;
  float length_scale;
  const char *dict_dir;
  const char *lexicon;
  const char *lang;
} SherpaOnnxOfflineTtsKokoroModelConfig;

// Begins with the same five fields as the Kokoro struct, but is smaller, so the two cannot stand
// in for each other.
typedef struct SherpaOnnxOfflineTtsKittenModelConfig {
  const char *model;
  const char *voices;
  const char *tokens;
  const char *data_dir;
  float length_scale;
} SherpaOnnxOfflineTtsKittenModelConfig;

// Starts with tokens, not with a model path as the structs above do; filling it by position in
// their order would mix up the files.
typedef struct SherpaOnnxOfflineTtsZipvoiceModelConfig {
  const char *tokens;
  const char *encoder;
  const char *decoder;
  const char *vocoder;
  const char *data_dir;
  const char *lexicon;
  float feat_scale;
  float t_shift;
  float target_rms;
  float guidance_scale;
} SherpaOnnxOfflineTtsZipvoiceModelConfig;

typedef struct SherpaOnnxOfflineTtsPocketModelConfig {
  const char *lm_flow;
  const char *lm_main;
  const char *encoder;
  const char *decoder;
  const char *text_conditioner;
  const char *vocab_json;
  const char *token_scores_json;
  // The one field here that is not a path.
  int32_t voice_embedding_cache_capacity;
} SherpaOnnxOfflineTtsPocketModelConfig;

typedef struct SherpaOnnxOfflineTtsSupertonicModelConfig {
  const char *duration_predictor;
  const char *text_encoder;
  const char *vector_estimator;
  const char *vocoder;
  const char *tts_json;
  const char *unicode_indexer;
  const char *voice_style;
} SherpaOnnxOfflineTtsSupertonicModelConfig;

// Each family's struct is embedded by value, so a field added to one shifts the offset of all that
// follows it. The general settings lie between vits and matcha, not at the end.
typedef struct SherpaOnnxOfflineTtsModelConfig {
  SherpaOnnxOfflineTtsVitsModelConfig vits;
  int32_t num_threads;
  int32_t debug;
  const char *provider;
  SherpaOnnxOfflineTtsMatchaModelConfig matcha;
  SherpaOnnxOfflineTtsKokoroModelConfig kokoro;
  SherpaOnnxOfflineTtsKittenModelConfig kitten;
  SherpaOnnxOfflineTtsZipvoiceModelConfig zipvoice;
  SherpaOnnxOfflineTtsPocketModelConfig pocket;
  SherpaOnnxOfflineTtsSupertonicModelConfig supertonic;
} SherpaOnnxOfflineTtsModelConfig;

// Settings fixed when the synthesizer is created; those that vary by request are in
// SherpaOnnxGenerationConfig.
typedef struct SherpaOnnxOfflineTtsConfig {
  SherpaOnnxOfflineTtsModelConfig model;
  const char *rule_fsts;
  // How many sentences are generated in one batch, and so how often the progress callback runs.
  int32_t max_num_sentences;
  const char *rule_fars;
  float silence_scale;
} SherpaOnnxOfflineTtsConfig;

// Allocated by the library and to be released with its own destroy function, not with free or
// delete. The length in seconds is n / sample_rate: 48000 samples at 24000 Hz last 2 s.
typedef struct SherpaOnnxGeneratedAudio {
  const float *samples;
  int32_t n;
  int32_t sample_rate;
} SherpaOnnxGeneratedAudio;

// Returning 0 stops the generation, 1 continues it. The samples are valid only during the call, so
// they must be copied to be kept; arg is the pointer given to the generate function.
typedef int32_t (*SherpaOnnxGeneratedAudioProgressCallbackWithArg)(const float *samples, int32_t n, float p,
                                                                    void *arg);

// Declared but never defined here: the engine can only hold a pointer from the create function and
// give it back to the library.
typedef struct SherpaOnnxOfflineTts SherpaOnnxOfflineTts;

typedef struct SherpaOnnxGenerationConfig {
  float silence_scale;
  float speed;
  int32_t sid;
  const float *reference_audio;
  // Counted in samples, at the rate given by reference_sample_rate.
  int32_t reference_audio_len;
  int32_t reference_sample_rate;
  const char *reference_text;
  int32_t num_steps;
  const char *extra;
} SherpaOnnxGenerationConfig;

// The functions, as the types of the pointers the engine resolves with
// dlsym: the library is loaded only when a neural voice is first used.
using SherpaOnnxGetVersionStrFn = const char *();
using SherpaOnnxCreateOfflineTtsFn = const SherpaOnnxOfflineTts *(const SherpaOnnxOfflineTtsConfig *config);
using SherpaOnnxDestroyOfflineTtsFn = void(const SherpaOnnxOfflineTts *tts);
using SherpaOnnxOfflineTtsSampleRateFn = int32_t(const SherpaOnnxOfflineTts *tts);
using SherpaOnnxOfflineTtsNumSpeakersFn = int32_t(const SherpaOnnxOfflineTts *tts);
using SherpaOnnxOfflineTtsGenerateWithConfigFn = const SherpaOnnxGeneratedAudio *(
    const SherpaOnnxOfflineTts *tts, const char *text, const SherpaOnnxGenerationConfig *config,
    SherpaOnnxGeneratedAudioProgressCallbackWithArg callback, void *arg);
using SherpaOnnxDestroyOfflineTtsGeneratedAudioFn = void(const SherpaOnnxGeneratedAudio *p);

}  // extern "C"
