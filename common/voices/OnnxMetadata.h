// Reads the metadata of an ONNX model file (its key/value pairs: model_type,
// language, sample_rate, n_speakers, ...) without loading the model: the
// voice list is built from it at engine start, and a model of hundreds of
// megabytes is loaded only when its voice is first used.
#pragma once

#include <map>
#include <string>

namespace Vexlora::Engine {

using OnnxMetadata = std::map<std::string, std::string>;

// The metadata of the model at path. Skips the graph and every other field
// by its length, so only a few bytes of a large file are read, and stops at
// hard caps (fields, entries, a value's length, bytes read) whatever the file
// holds. Throws std::runtime_error (a message for the user) when the file
// cannot be read, is no regular file, is not a well-formed ONNX model at its
// top level or passes a cap.
OnnxMetadata readOnnxMetadata(const std::string& path);

// The value of key, empty when the model does not have it.
std::string metadataValue(const OnnxMetadata& metadata, const std::string& key);
// s with ASCII capitals made small: metadata values are compared this way
// ("Chinese", "chinese"; "Piper", "piper").
std::string lowerAscii(std::string s);

}  // namespace Vexlora::Engine
