#!/usr/bin/env bash
# Neural voice overhead: the tiny VITS model of the tests (a tone per token,
# so its own inference costs next to nothing) through the whole pipeline —
# engine, sherpa-onnx and ONNX Runtime, sentence pieces, resampling, WAV —
# against espeak-ng's Mandarin on the same text. Prints the real-time factor
# (wall time / audio time) of an export, and the time from Speak to the first
# audio heard for a short and a long text (a sentence is generated before it
# is heard). Needs a built tree with sherpa-onnx, /usr/bin/python3 with onnx,
# and a sound server. Called by bench/run.sh.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="$(cd "${BUILD_DIR:-$root/build}" && pwd)"
bin="$build/bin"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

export XDG_DATA_HOME="$work/data" XDG_DATA_DIRS="$work/none"
/usr/bin/python3 "$root/tests/neural/make_tiny_voice.py" "$XDG_DATA_HOME/vexlora/voices/tiny-zh"
voice=$("$bin/vexlora-say" --list-voices | awk -F'\t' '$2 ~ /\(VITS\)/ { print $1; exit }')
if [ -z "$voice" ]; then echo "no neural voice listed (built without sherpa-onnx?)"; exit 1; fi

# Only characters the tiny lexicon knows, in sentences: 20 KB.
sentence='今天我们很高兴见到你。北京上海的春天很好！这是一个语音测试句子，读一二三四五。'
: >"$work/20k.txt"
while [ "$(stat -c %s "$work/20k.txt")" -lt 20480 ]; do printf '%s\n' "$sentence" >>"$work/20k.txt"; done
printf '%s' "$sentence" >"$work/short.txt"

seconds() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -1; }
echo "== tiny neural model: export of 20 KB of Chinese (real-time factor = wall / audio)"
ours=$(seconds "$bin/vexlora-say" --voice "$voice" --output "$work/neural.wav" "$work/20k.txt")
audio=$(soxi -D "$work/neural.wav")
espeak=$(seconds "$bin/vexlora-say" --voice 0 --output "$work/espeak.wav" "$work/20k.txt")
printf 'neural %ss for %.0fs of audio: real-time factor %s; Mandarin (espeak-ng) %ss, ratio %s\n' "$ours" "$audio" \
  "$(awk -v a="$ours" -v b="$audio" 'BEGIN { printf "%.4f", a / b }')" "$espeak" \
  "$(awk -v a="$ours" -v b="$espeak" 'BEGIN { printf "%.2f", a / b }')"

echo "== tiny neural model: Speak to first audio heard (model loaded at the first request)"
cmake --build "$build" --target vexlora-bench-first-audio >/dev/null
for t in short 20k; do
  ms=()
  for _ in 1 2 3; do ms+=("$("$bin/vexlora-bench-first-audio" "$bin/vexlora-engine" "$voice" <"$work/$t.txt")"); done
  printf '%-6s %s ms\n' "$t" "${ms[*]}"
done
