/* A stand-in for libsherpa-onnx-c-api.so of another release: the engine must
   refuse it by its version before calling anything else. */
const char* SherpaOnnxGetVersionStr(void) { return "0.0.1"; }
