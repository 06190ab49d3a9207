// Checks a voice folder's lexicons against its tokens before the model is
// handed to sherpa-onnx. sherpa-onnx looks some tokens up without checking
// (the blank and punctuation marks for most languages, eos beside sil for
// Chinese) and a missing one throws where nothing catches it, which aborts
// the whole engine; a lexicon entry with an unknown token is silently left
// out, so its word would never be heard.
#pragma once

#include <string>

#include "EngineProtocol.h"
#include "OnnxMetadata.h"
#include "VoiceFolderLayout.h"

namespace Vexlora::Engine {

// Throws a RequestFailure (VoiceModel, a model detail with its fields)
// naming the first problem found.
void checkTokens(const std::string& folder, const VoiceFolderLayout& layout, const OnnxMetadata& metadata);

}  // namespace Vexlora::Engine
