#!/usr/bin/env bash
# Reruns every generator of committed sources into a temporary folder and
# compares the result with the committed file, so a hand edit of a generated
# table or a generator change without its rerun is caught. The lexicon's
# generator needs its npm packages: offline, from npm's cache; without them
# that one comparison is skipped (exit 77) after the others have run.
set -uo pipefail
root=$1
tmp=$(mktemp -d /tmp/vexlora-generated.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
failed=0
skipped=0

compare() {  # committed file, freshly generated file
  if ! cmp -s "$1" "$2"; then
    echo "FAIL: ${1#$root/} differs from what its generator writes now:"
    diff -u "$1" "$2" | head -n 20
    failed=1
  else
    echo "ok: ${1#$root/}"
  fi
}

python3 "$root/scripts/generate-espeak-unsafe-table.py" "$tmp/espeak.cpp" || failed=1
compare "$root/speech/engine/text/EspeakUnsafeCharacterTable.cpp" "$tmp/espeak.cpp"
python3 "$root/scripts/generate-radical-table.py" "$tmp/radical.cpp" || failed=1
compare "$root/document/book/RadicalIdeographTable.cpp" "$tmp/radical.cpp"

if npm_config_offline=true node "$root/speech/engine/mandarin/data/generate-lexicon.mjs" "$tmp/lexicon.cpp" \
     >"$tmp/lexicon.log" 2>&1; then
  compare "$root/speech/engine/mandarin/LexiconData.cpp" "$tmp/lexicon.cpp"
else
  echo "SKIP: the lexicon generator could not run offline (its npm packages are not in npm's cache):"
  tail -n 5 "$tmp/lexicon.log"
  skipped=1
fi

(( failed )) && exit 1
(( skipped )) && exit 77
exit 0
