#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each one for
# the given number of seconds (default 60) on a copy of its seed corpus.
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/install-deps.sh --with-fuzz
build=${FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DVEXLORA_FUZZ=ON -DVEXLORA_BUILD_TESTS=OFF >/dev/null
targets=$(sed -n 's/^vexlora_fuzz_target(\([a-z_]*\).*/\1/p' fuzz/CMakeLists.txt)
cmake --build "$build" --target $targets
# The leak checker's record of loaded modules' thread-local blocks is not
# kept: with this glibc it now and then holds a made-up range and crashes the
# check at exit (see scripts/test.sh).
export ASAN_OPTIONS="intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
status=0
for t in $targets; do
  corpus=fuzz/corpus/${t#fuzz_}
  work=$(mktemp -d)
  [[ -d "$corpus" ]] && cp -r "$corpus/." "$work/"
  echo "== $t: ${seconds}s"
  if ! "$build/bin/$t" -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="$build/$t-" "$work" >"$build/$t.log" 2>&1; then
    echo "FAILED: $t (see $build/$t.log)"; tail -n 30 "$build/$t.log"; status=1
  else
    grep -E "^(stat::number_of_executed_units|Done)" "$build/$t.log" | tail -n 2
  fi
  rm -rf "$work"
done
exit $status
