#!/usr/bin/env bash
# Accuracy of the Mandarin reading on the reading corpus (polyphones in
# context, simplified and traditional, and numbers in context), Vexlora and
# the npm package pinyin-pro side by side. -v lists Vexlora's misses.
# Needs a built tree (BUILD_DIR, default build/) and npm (pinyin-pro is
# fetched with npm pack into a temporary folder).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="$(cd "${BUILD_DIR:-$root/build}" && pwd)"
cmake --build "$build" --target vexlora-bench-reading-accuracy >/dev/null
cd "$root/tests/engine/data"
files=(mandarin-corpus-polyphones.txt mandarin-corpus-traditional.txt mandarin-corpus-numbers.txt)
echo "== Vexlora"
"$build/bin/vexlora-bench-reading-accuracy" "$@" "${files[@]}"
echo "== pinyin-pro 3.29.5"
node "$here/pinyin-pro-accuracy.mjs" "${files[@]}"
echo "== written after the rules (first measured 93.94% before any fix): Vexlora, then pinyin-pro"
"$build/bin/vexlora-bench-reading-accuracy" "$@" "$here/reading-heldout.txt"
node "$here/pinyin-pro-accuracy.mjs" "$here/reading-heldout.txt"
echo "== written after the rules were fixed again (first measured 94.8% polyphones, 32/33 numbers): Vexlora, then pinyin-pro"
"$build/bin/vexlora-bench-reading-accuracy" "$@" "$here/reading-heldout-2.txt"
node "$here/pinyin-pro-accuracy.mjs" "$here/reading-heldout-2.txt"
echo "== written after the rules were fixed a second time (first measured 94.4% polyphones, 67/70 numbers): Vexlora, then pinyin-pro"
"$build/bin/vexlora-bench-reading-accuracy" "$@" "$here/reading-heldout-3.txt"
node "$here/pinyin-pro-accuracy.mjs" "$here/reading-heldout-3.txt"
echo "== written after the third set's fixes (first measured 94.8% polyphones, 33/34 numbers): Vexlora, then pinyin-pro"
"$build/bin/vexlora-bench-reading-accuracy" "$@" "$here/reading-heldout-4.txt"
node "$here/pinyin-pro-accuracy.mjs" "$here/reading-heldout-4.txt"
echo "== written after the fourth set's fixes (first measured 95.6% polyphones, 35/35 numbers): Vexlora, then pinyin-pro"
"$build/bin/vexlora-bench-reading-accuracy" "$@" "$here/reading-heldout-5.txt"
node "$here/pinyin-pro-accuracy.mjs" "$here/reading-heldout-5.txt"
echo "== written after the fifth set's fixes (first measured 96.6% polyphones, 20/20 numbers): Vexlora, then pinyin-pro"
"$build/bin/vexlora-bench-reading-accuracy" "$@" "$here/reading-heldout-6.txt"
node "$here/pinyin-pro-accuracy.mjs" "$here/reading-heldout-6.txt"
echo "== written after the sixth set's fixes (first measured 97.4% polyphones, 30/33 numbers): Vexlora, then pinyin-pro"
"$build/bin/vexlora-bench-reading-accuracy" "$@" "$here/reading-heldout-7.txt"
node "$here/pinyin-pro-accuracy.mjs" "$here/reading-heldout-7.txt"
echo "== the eighth set, written before its changes (first measured 73.5% prose, 62.9% numbers, names 55.9%): Vexlora, then pinyin-pro"
"$build/bin/vexlora-bench-reading-accuracy" "$@" "$here/reading-heldout-8.txt" "$here/reading-heldout-8-numbers.txt"
"$build/bin/vexlora-bench-reading-accuracy" "$@" --document "$here/reading-heldout-8-names.txt"
node "$here/pinyin-pro-accuracy.mjs" "$here/reading-heldout-8.txt" "$here/reading-heldout-8-numbers.txt" "$here/reading-heldout-8-names.txt"
echo "== polyphones, written before the learned polyphone model was trained (first measured 77/83): Vexlora, then pinyin-pro"
"$build/bin/vexlora-bench-reading-accuracy" "$@" "$here/polyphone-heldout.txt"
node "$here/pinyin-pro-accuracy.mjs" "$here/polyphone-heldout.txt"
