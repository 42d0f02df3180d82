#!/usr/bin/env bash
# Runs tavlayer_bench of both builds under Wine and writes its figures, with
# the file size and the imports of each tavlayer.ocx, into BENCHMARKS.md
# (between the markers below; the rest of the file is left as it is).
# Called by ./tav bench once both builds are built and the Wine server runs;
# by hand:  TAV_BUILD=build ./tav run bench/run_benchmarks.sh [--quick]
set -euo pipefail

root=${TAV_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
build=${TAV_BUILD:-$root/build}
out=$root/BENCHMARKS.md
begin='<!-- windows benchmarks: written by bench/run_benchmarks.sh -->'
end='<!-- end of windows benchmarks -->'
section=$(mktemp)
trap 'rm -f "$section"' EXIT

cpu=$(lscpu | sed -n 's/^Model name: *//p' | head -1)
{
  echo "$begin"
  echo
  echo "## The controls under Wine"
  echo
  echo "- Machine: ${cpu:-unknown processor}, $(nproc) cores; $(wine --version 2>/dev/null || echo Wine); Linux $(uname -r)"
  echo "- Command: \`./tav bench\` (this part alone: \`TAV_BUILD=build ./tav run bench/run_benchmarks.sh\`)"
  echo "- Date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo
  echo "### The two builds of tavlayer.ocx"
  echo
  echo "| build | file size | imports (functions) |"
  echo "|---|---:|---|"
  for arch in i686 x86_64; do
    ocx=$build/$arch/library/tavlayer.ocx
    [ -f "$ocx" ] || continue
    imports=$("$arch-w64-mingw32-objdump" -p "$ocx" | awk '
      /DLL Name:/ { if (dll) { printf "%s%s (%d)", sep, dll, n; sep = ", " } dll = $3; n = 0; next }
      dll && /^\t[0-9a-f]+\t/ { n++ }
      END { if (dll) printf "%s%s (%d)", sep, dll, n }')
    echo "| $arch | $(stat -c %s "$ocx") bytes | $imports |"
  done
  for arch in i686 x86_64; do
    exe=$build/$arch/bench/tavlayer_bench.exe
    [ -f "$exe" ] || continue
    echo
    echo "### $arch build"
    launch=$root/test_bench/wine_launch.sh
    "$launch" --bits-of "$build/$arch/simulator/tavsim.dll" regsvr32 /s "$build/$arch/simulator/tavsim.dll" </dev/null >/dev/null 2>&1
    (cd "$(dirname "$exe")" && "$launch" "$exe" "$@" </dev/null 2>/dev/null) | tr -d '\r' | sed 's/^#/##/'
  done
  echo
  echo "$end"
} > "$section"

# Replace the section between the markers, or add it at the end.
if [ -f "$out" ] && grep -qF "$begin" "$out"; then
  python3 - "$out" "$section" "$begin" "$end" <<'PY'
import sys
path, section, begin, end = sys.argv[1:]
text = open(path).read()
new = open(section).read().rstrip('\n')
a = text.index(begin)
b = text.index(end, a) + len(end)
open(path, 'w').write(text[:a] + new + text[b:])
PY
else
  { [ -f "$out" ] && { cat "$out"; echo; }; cat "$section"; } > "$out.new" && mv "$out.new" "$out"
fi
echo "written: $out"
