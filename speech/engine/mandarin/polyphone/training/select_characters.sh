#!/usr/bin/env bash
# Writes PolyphoneTrusted.cpp: the characters the engine lets the polyphone
# model read, each with the margin its reading needs over the front end's
# default. Run after train_polyphone_model.py, in a configured build tree
# with the benchmarks on (-DVEXLORA_BUILD_BENCH=ON).
# The model is weighed on the CPP benchmark's dev split (encyclopedia prose)
# and on the front end's development corpus of everyday sentences; a
# character rare in everyday text is trusted at the margin where the model
# gains most on the first and changes nothing on the second (see
# select_characters.cpp). The benchmark's test split is never read here.
# Usage: select_characters.sh G2PM_CHECKOUT [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../../../.." && pwd)"
build="$(cd "${2:-$root/build}" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# The dev split as a reading corpus: the marked character with its label,
# sentences where it also comes earlier left out (the corpus format finds
# the first one).
"$here/cpp_split_corpus.py" "$1/data/dev.sent" "$1/data/dev.lb" > "$tmp/cpp-dev.txt"

cmake --build "$build" --target vexlora-polyphone-select >/dev/null
"$build/bin/vexlora-polyphone-select" "$root/speech/engine/mandarin/polyphone/PolyphoneTrusted.cpp" \
  --dev "$tmp/cpp-dev.txt" \
  --everyday "$root/tests/engine/data/mandarin-corpus-polyphones.txt" \
             "$root/tests/engine/data/mandarin-corpus-traditional.txt"
