#!/usr/bin/env bash
# Long tokens and long texts in the engine, printed in one run:
#  - a 10,000-digit number and a 21,000-letter word, per voice: time to the
#    end of the request, to the first audio, and the engine's peak memory,
#    beside espeak-ng's own command line on the same text;
#  - the engine's peak memory for Chinese texts of 100 KB, 1 MB and 4 MB
#    (goal: flat-ish in the text's length);
#  - opening a 1 MB file with no break opportunity against 1 MB of ordinary
#    text in the text area, set up as the window does (goal: no slower), and
#    what one more paint of each costs afterwards.
# Needs a built tree (BUILD_DIR, default build/).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="$(cd "${BUILD_DIR:-$root/build}" && pwd)"
bin="$build/bin"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 -c 'import sys; sys.stdout.write("".join(str((i * 7 + 3) % 10) for i in range(10000)))' >"$work/digits.txt"
python3 -c 'import sys; sys.stdout.write("".join("abcdefghij"[(i * 3) % 10] for i in range(21000)))' >"$work/letters.txt"

request() { timeout 600 python3 "$here/engine_request.py" "$bin/vexlora-engine" "$@" || echo "did not end within 600 s"; }
espeak_seconds() {  # voice file
  /usr/bin/time -f '%e s, max RSS %M KB' espeak-ng -v "$1" -w /dev/null -f "$2" 2>&1 >/dev/null | tail -1
}

echo "== long tokens"
for text in digits letters; do
  for voice in flite:slt flite:kal16 espeak:en-US mandarin; do
    printf '%-8s %-12s %s\n' "$text" "$voice" "$(request "$voice" "$work/$text.txt")"
  done
  printf '%-8s %-12s %s\n' "$text" "espeak-ng -v en" "$(espeak_seconds en "$work/$text.txt")"
done

echo "== engine memory against the text's length (Mandarin; goal flat-ish)"
make_text() {  # size file
  local size=$1 out=$2
  : >"$out"
  while [ "$(stat -c %s "$out")" -lt "$size" ]; do cat "$here/prose.txt" >>"$out"; done
  head -c "$size" "$out" | { iconv -f UTF-8 -t UTF-8 -c 2>/dev/null || true; } >"$out.tmp" && mv "$out.tmp" "$out"
}
for size in 102400 1048576 4194304; do
  make_text "$size" "$work/prose-$size.txt"
  # Only the first seconds matter for memory: the frame, the prepared text and the first pieces.
  printf "%8s bytes %s\n" "$size" "$(request mandarin "$work/prose-$size.txt" 5)"
done

echo "== opening 1 MB in the text area: one token without breaks against ordinary text (goal: no slower)"
cmake -S "$root" -B "$build" -DVEXLORA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target vexlora-bench-open-text >/dev/null
head -c 1048576 /dev/zero | tr '\0' a >"$work/token-1m.txt"
for t in token-1m prose-1048576; do
  printf '%-14s' "$t"
  for _ in 1 2 3; do printf '%s ms  ' "$(QT_QPA_PLATFORM=offscreen "$bin/vexlora-bench-open-text" "$work/$t.txt")"; done
  printf '(then one more paint, as a caret blink: %s ms)' \
    "$(QT_QPA_PLATFORM=offscreen "$bin/vexlora-bench-open-text" --redraw "$work/$t.txt")"
  echo
done
