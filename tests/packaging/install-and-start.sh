#!/usr/bin/env bash
# Installs into a temporary prefix, checks the files are where a desktop
# expects them, and starts the installed programs far enough to list voices:
# that proves they find the installed engine.
set -euo pipefail
build=$1
prefix=$(mktemp -d /tmp/vexlora-prefix.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/vexlora bin/vexlora-say libexec/vexlora/vexlora-engine libexec/vexlora/vexlora-pdf.so \
         share/applications/com.zemrowa.vexlora.desktop \
         share/metainfo/com.zemrowa.vexlora.metainfo.xml \
         share/icons/hicolor/48x48/apps/com.zemrowa.vexlora.png \
         share/icons/hicolor/scalable/apps/com.zemrowa.vexlora.svg \
         share/doc/vexlora/pinyin-pro-LICENSE; do
  [[ -e "$prefix/$f" ]] || { echo "missing after install: $f"; exit 1; }
done
# The neural runtime, when built with it, never without its licences.
if [[ -e "$prefix/libexec/vexlora/libsherpa-onnx-c-api.so" ]]; then
  for f in sherpa-onnx-LICENSE onnxruntime-LICENSE; do
    [[ -s "$prefix/share/doc/vexlora/$f" ]] || { echo "missing after install: share/doc/vexlora/$f"; exit 1; }
  done
fi
[[ ! -e "$prefix/bin/vexlora-engine" ]] || { echo "engine must not be on PATH"; exit 1; }

# An empty PATH: the engine must be found beside the installation, not searched for.
voices=$(env PATH=/nonexistent "$prefix/bin/vexlora-say" --list-voices)
first=$(printf '%s\n' "$voices" | head -n 1)
[[ "$first" == 0$'\t'普通话* ]] || { echo "unexpected first voice: $first"; exit 1; }
reading=$(echo 重庆的银行 | env PATH=/nonexistent "$prefix/bin/vexlora-say" --pinyin)
[[ "$reading" == "chong2 qing4 de5 yin2 hang2" ]] || { echo "unexpected reading: $reading"; exit 1; }
# PDF books are read by a module loaded on first use: it must be found
# where it was installed, not only beside the programs in the build tree.
printf '%%!PS\n/Helvetica findfont 14 scalefont setfont 72 720 moveto (Hello from a PDF book) show showpage\n' |
  ps2pdf - "$prefix/hello.pdf"
reading=$(env PATH=/nonexistent "$prefix/bin/vexlora-say" --pinyin "$prefix/hello.pdf")
[[ "$reading" == "Hello from a PDF book" ]] || { echo "unexpected reading of a PDF: $reading"; exit 1; }

# The installed program starts headless and connects its voice (starts the engine).
QT_QPA_PLATFORM=offscreen "$prefix/bin/vexlora" >/dev/null 2>&1 &
pid=$!
found=""
for _ in $(seq 100); do
  for child in $(pgrep -P "$pid" 2>/dev/null); do
    exe=$(readlink "/proc/$child/exe" 2>/dev/null || true)
    [[ "$exe" == "$prefix/libexec/vexlora/vexlora-engine" ]] && found=1
  done
  [[ -n "$found" ]] && break
  sleep 0.1
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
[[ -n "$found" ]] || { echo "the installed program did not start the installed engine"; exit 1; }
echo "installed and started from $prefix"
