#!/usr/bin/env bash
# Installs what is missing, builds, starts an X server and a PulseAudio server
# with a null sink, runs every test with ctest, and stops what it started.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
source scripts/test-env.sh
test_env_start
trap test_env_stop EXIT
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure --timeout 300 "$@"
