#!/usr/bin/env bash
# Accuracy of the Mandarin reading on the reading corpus (polyphones in
# context, simplified and traditional, and numbers in context), Vexlora and
# the npm package pinyin-pro side by side. -v lists Vexlora's misses.
# Needs a built tree (BUILD_DIR, default build/) and npm (pinyin-pro is
# fetched with npm pack into a temporary folder).
# With G2PM=CHECKOUT (github.com/kakaobrain/g2pM) it also reads the CPP
# polyphone benchmark's split CPP_SPLIT (default dev; the test split is for
# a measurement at the end, never for tuning): its sentences without Latin
# letters or digits whose marked character comes first, with the learned
# model as trusted, without it and deciding every character it knows.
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
echo "== lone polyphones, written before the model's gate and rules (first measured 166/178): Vexlora, then pinyin-pro"
"$build/bin/vexlora-bench-reading-accuracy" "$@" "$here/polyphone-heldout-2.txt"
node "$here/pinyin-pro-accuracy.mjs" "$here/polyphone-heldout-2.txt"
if [[ -n "${G2PM:-}" ]]; then
  split="${CPP_SPLIT:-dev}"
  cpp="$(mktemp)"
  trap 'rm -f "$cpp"' EXIT
  "$root/speech/engine/mandarin/polyphone/training/cpp_split_corpus.py" --no-latin \
    "$G2PM/data/$split.sent" "$G2PM/data/$split.lb" > "$cpp"
  echo "== CPP $split split: Vexlora, without the learned model, with it deciding every character it knows, then pinyin-pro"
  "$build/bin/vexlora-bench-reading-accuracy" "$cpp" | tail -1
  "$build/bin/vexlora-bench-reading-accuracy" --model none "$cpp" | tail -1
  "$build/bin/vexlora-bench-reading-accuracy" --model all "$cpp" | tail -1
  node "$here/pinyin-pro-accuracy.mjs" "$cpp" | tail -1
fi
