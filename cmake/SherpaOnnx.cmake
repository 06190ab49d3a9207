# sherpa-onnx's C library and ONNX Runtime, for the neural voices of
# vexlora-engine, as the npm package sherpa-onnx-linux-x64 ships them.
# scripts/install-deps.sh unpacks the pinned release into
# /opt/vexlora-sherpa-onnx/<version>. The engine loads the library with
# dlopen when a neural voice is first used and checks its version; nothing
# else links it. Sets VEXLORA_NEURAL_FOUND (for the whole project: the tests
# look at it too) and, when found, SHERPA_ONNX_LIBRARIES (the C API library
# first).
option(VEXLORA_NEURAL "Neural voices through sherpa-onnx, when its library is found" ON)
set(VEXLORA_SHERPA_ONNX_VERSION 1.13.4)
set(VEXLORA_SHERPA_ONNX_DIR "/opt/vexlora-sherpa-onnx/${VEXLORA_SHERPA_ONNX_VERSION}"
    CACHE PATH "Folder holding libsherpa-onnx-c-api.so and libonnxruntime.so")

set(neural_found OFF)
if(VEXLORA_NEURAL)
  find_library(SHERPA_ONNX_C_API_LIBRARY NAMES sherpa-onnx-c-api PATHS ${VEXLORA_SHERPA_ONNX_DIR} NO_DEFAULT_PATH)
  find_library(SHERPA_ONNX_RUNTIME_LIBRARY NAMES onnxruntime PATHS ${VEXLORA_SHERPA_ONNX_DIR} NO_DEFAULT_PATH)
  if(SHERPA_ONNX_C_API_LIBRARY AND SHERPA_ONNX_RUNTIME_LIBRARY)
    set(neural_found ON)
    set(SHERPA_ONNX_LIBRARIES ${SHERPA_ONNX_C_API_LIBRARY} ${SHERPA_ONNX_RUNTIME_LIBRARY})
  else()
    message(STATUS "sherpa-onnx ${VEXLORA_SHERPA_ONNX_VERSION} not found in ${VEXLORA_SHERPA_ONNX_DIR} "
                   "(scripts/install-deps.sh installs it): building without neural voices")
  endif()
endif()
set(VEXLORA_NEURAL_FOUND ${neural_found} CACHE INTERNAL "sherpa-onnx found for the neural voices")
add_feature_info(NeuralVoices VEXLORA_NEURAL_FOUND
                 "natural voices through sherpa-onnx ${VEXLORA_SHERPA_ONNX_VERSION} (VEXLORA_NEURAL, ${VEXLORA_SHERPA_ONNX_DIR})")
