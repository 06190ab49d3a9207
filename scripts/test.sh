#!/usr/bin/env bash
# Installs what is missing, builds, starts an X server and a PulseAudio server
# with a null sink, runs every test with ctest, and stops what it started.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
# Sanitizer builds (CMAKE_ARGS=-DVEXLORA_SANITIZE=ON): espeak-ng's own heap
# bug inside the engine process and two system libraries' leaks are known
# and kept out of the reports. The leak checker's own record of dynamically
# loaded modules' thread-local blocks goes wrong with this glibc now and then
# (a made-up range, then "Tracer caught signal 11" at exit, about one run in
# twenty of a test that loads a module): it is not kept
# (intercept_tls_get_addr=0), so a leak report is never lost to that crash.
export ASAN_OPTIONS="suppressions=$PWD/tests/sanitizer-suppressions/asan.supp:detect_leaks=1:intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer-suppressions/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
source scripts/test-env.sh
test_env_start
trap test_env_stop EXIT
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure --timeout 300 "$@"
