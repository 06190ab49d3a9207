#!/usr/bin/env bash
# Speech service benchmarks, printed in one run:
#  - export of 100 KB of Chinese with vexlora-say in one engine process against
#    espeak-ng -w on the same reading (time ratio, goal <= 0.95)
#  - export of 1 MB of Chinese on every core against espeak-ng -w (goal <= 0.55)
#  - MP3 and Opus export against WAV export of the same text (goal <= 1.4 each)
#  - the Mandarin reading step (phrases, numbers) on 100 KB against that export
#  - time from Speak to first audio heard, for 10 characters and for 1 MB
#    (goal < 25 ms, flat)
#  - the program's thread during a 1 GB export: longest gap (goal < 40 ms)
#  - peak memory (max RSS) exporting 100 KB and 1 MB (goal <= 25 MB, flat)
#  - start-up: from starting the program to its window shown (goal < 120 ms)
#  - opening a 10 MB GB18030 file into the text area (goal < 250 ms)
#  - the learned polyphone model: weights (goal ≤ 5 MB) and time per sentence
#    (goal ≤ 2 ms on one core)
# Needs a built tree (BUILD_DIR, default build/), an X server and a sound
# server (source scripts/test-env.sh start).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="$(cd "${BUILD_DIR:-$root/build}" && pwd)"
bin="$build/bin"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Texts of a given size in bytes made from the prose.
make_text() {  # size file
  local size=$1 out=$2
  : >"$out"
  while [ "$(stat -c %s "$out")" -lt "$size" ]; do cat "$here/prose.txt" >>"$out"; done
  head -c "$size" "$out" | { iconv -f UTF-8 -t UTF-8 -c 2>/dev/null || true; } >"$out.tmp" && mv "$out.tmp" "$out"
}
make_text 102400 "$work/100k.txt"
make_text 1048576 "$work/1m.txt"
printf '今天天气很好，我们去' >"$work/10c.txt"

seconds() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -1; }
max_rss_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

echo "== export of 100 KB of Chinese, one engine process (--jobs 1)"
ours=$(seconds "$bin/vexlora-say" --jobs 1 --output "$work/ours.wav" "$work/100k.txt")
theirs=$(seconds espeak-ng -v cmn -w "$work/theirs.wav" -f "$work/100k.txt")
printf 'vexlora-say %ss, espeak-ng -v cmn %ss, ratio %s\n' "$ours" "$theirs" \
  "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.3f", a / b }')"
# The same synthesis our Mandarin voice runs: espeak-ng's pinyin voice reading
# the text as the engine prepares it (the prose has no Latin words).
"$bin/vexlora-engine" --pinyin <"$work/100k.txt" >"$work/100k-reading.txt"
pinyin=$(seconds espeak-ng -v cmn-Latn-pinyin -w "$work/theirs.wav" -f "$work/100k-reading.txt")
printf 'against espeak-ng -v cmn-Latn-pinyin on the same reading %ss, ratio %s (goal <= 0.95)\n' "$pinyin" \
  "$(awk -v a="$ours" -v b="$pinyin" 'BEGIN { printf "%.3f", a / b }')"

echo "== export of 1 MB of Chinese on every core ($(nproc) cores) against espeak-ng -v cmn-Latn-pinyin on the same reading (goal <= 0.55)"
"$bin/vexlora-engine" --pinyin <"$work/1m.txt" >"$work/1m-reading.txt"
wide=$(seconds "$bin/vexlora-say" --output "$work/ours.wav" "$work/1m.txt")
single=$(seconds espeak-ng -v cmn-Latn-pinyin -w "$work/theirs.wav" -f "$work/1m-reading.txt")
printf 'vexlora-say %ss, espeak-ng %ss, ratio %s (load average %s)\n' "$wide" "$single" \
  "$(awk -v a="$wide" -v b="$single" 'BEGIN { printf "%.3f", a / b }')" "$(cut -d' ' -f1 /proc/loadavg)"
rm -f "$work/theirs.wav"

echo "== MP3 and Opus export against WAV export of the same 100 KB, every core (goal <= 1.4 each)"
wav=$(seconds "$bin/vexlora-say" --output "$work/ours.wav" "$work/100k.txt")
for type in mp3 opus; do
  took=$(seconds "$bin/vexlora-say" --output "$work/ours.$type" "$work/100k.txt")
  printf '%-4s %ss, WAV %ss, ratio %s (goal <= 1.4)\n' "$type" "$took" "$wav" \
    "$(awk -v a="$took" -v b="$wav" 'BEGIN { printf "%.3f", a / b }')"
  rm -f "$work/ours.$type"
done

echo "== Mandarin reading step on 100 KB of Chinese (goal < 2% of the export)"
# vexlora-engine --pinyin runs the same reading the voice runs before
# synthesis (and writes it out); its start-up is taken off with an empty text.
now_ms() { echo $(($(date +%s%N) / 1000000)); }
reading_ms() {  # file
  local best=""
  for _ in 1 2 3; do
    local start end
    start=$(now_ms); "$bin/vexlora-engine" --pinyin <"$1" >/dev/null; end=$(now_ms)
    if [ -z "$best" ] || [ $((end - start)) -lt "$best" ]; then best=$((end - start)); fi
  done
  echo "$best"
}
full=$(reading_ms "$work/100k.txt")
empty=$(reading_ms /dev/null)
printf 'reading %s ms (start-up %s ms taken off), export %ss, share %s%%\n' "$((full - empty))" "$empty" "$ours" \
  "$(awk -v r="$((full - empty))" -v e="$ours" 'BEGIN { printf "%.2f", r / (e * 10) }')"

echo "== time from Speak to first audio heard (goal < 25 ms, flat)"
cmake -S "$root" -B "$build" -DVEXLORA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target vexlora-bench-first-audio vexlora-bench-open-text vexlora-bench-window-shown \
  vexlora-bench-window-latency vexlora-bench-reading-queue-memory >/dev/null
for t in 10c 1m; do
  ms=()
  for _ in 1 2 3; do ms+=("$("$bin/vexlora-bench-first-audio" "$bin/vexlora-engine" <"$work/$t.txt")"); done
  printf '%-4s %s ms\n' "$t" "${ms[*]}"
done

echo "== the program's thread during the export of a 1 GB WAV file (goal: longest gap < 40 ms)"
"$bin/vexlora-bench-window-latency" "$bin/vexlora-engine" "$work/latency.wav" 1000 <"$root/bench/prose.txt"
rm -f "$work/latency.wav"
echo "== the program's thread while reading aloud for 30 s (goal: answers within 50 ms; needs a sound server)"
if pactl info >/dev/null 2>&1; then
  "$bin/vexlora-bench-window-latency" "$bin/vexlora-engine" --device 30 <"$root/bench/prose.txt"
else
  echo "no sound server: skipped"
fi

echo "== memory per press of 朗读 during a reading of a 16 M-character text (goal: no growth per press; needs a sound server)"
if pactl info >/dev/null 2>&1; then
  QT_QPA_PLATFORM=offscreen "$bin/vexlora-bench-reading-queue-memory" "$bin/vexlora-engine" 8
else
  echo "no sound server: skipped"
fi

echo "== peak memory exporting (goal <= 25 MB, flat)"
for t in 100k 1m; do
  printf '%-5s max RSS %s KB\n' "$t" "$(max_rss_kb "$bin/vexlora-say" --output "$work/mem.wav" "$work/$t.txt")"
done

echo "== start-up to window shown (goal < 120 ms)"
for _ in 1 2 3; do printf '%s ms  ' "$("$bin/vexlora-bench-window-shown" "$bin/vexlora")"; done
echo

echo "== opening a 10 MB GB18030 file (goal < 250 ms)"
make_text 10485760 "$work/10m-utf8.txt"
iconv -f UTF-8 -t GB18030 "$work/10m-utf8.txt" >"$work/10m-gb18030.txt"
for _ in 1 2 3; do
  printf '%s ms  ' "$(QT_QPA_PLATFORM=offscreen "$bin/vexlora-bench-open-text" "$work/10m-gb18030.txt")"
done
echo

echo "== opening a 10 MB EPUB in the window (goals: under 1 s; the window answers within 50 ms meanwhile)"
cmake --build "$build" --target vexlora-bench-open-book >/dev/null
"$bin/vexlora-bench-open-book"

echo "== learned polyphone model: weights and time per sentence, one core"
cmake --build "$build" --target vexlora-bench-polyphone-model >/dev/null
"$bin/vexlora-bench-polyphone-model" "$root/bench/prose.txt"

# Neural voices, when built with sherpa-onnx.
bash "$here/neural.sh" || echo "neural voice benchmark skipped"

echo "== engine's first message with 1,000 hostile model folders in the voices folder (goal < 100 ms, every good voice speaking)"
/usr/bin/python3 "$here/hostile_voices.py" "$bin/vexlora-engine" 1000 || echo "hostile voices benchmark skipped (needs python3-onnx)"

echo "== the window while the voice catalogue downloads and installs 300 MB from a local server (goal: every answer within 50 ms, memory flat)"
cmake --build "$build" --target vexlora-bench-catalogue-download >/dev/null
QT_QPA_PLATFORM=offscreen "$bin/vexlora-bench-catalogue-download" "$root/tests/catalogue/catalogue_server.py" \
  "$root/tests/neural/make_tiny_voice.py" 300 || echo "catalogue download benchmark failed"
