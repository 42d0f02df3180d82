#!/usr/bin/env bash
# Runs the demo host on the X display in $DISPLAY (./tav demo starts Xvfb and
# calls this with TAV_ROOT and TAV_BUILD set): a Wine prefix of the demo's own
# where windows reach the display, tavlayer.ocx and the simulated SDK
# registered there, tavdemo.exe, and its screenshots as PNG files.
#   demo/demo.sh [--out DIR] [--arch i686|x86_64] [--pause MS] [--check]
# --check: short pauses, then every screenshot is checked against what the
# demo says it must show. Exit status 0 only when every stage behaved.
set -euo pipefail

root=${TAV_ROOT:?run through ./tav demo}
build=${TAV_BUILD:?run through ./tav demo}
out=$build/demo-output
arch=i686
pause=400
check=""
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out=$2; shift 2 ;;
    --arch) arch=$2; shift 2 ;;
    --pause) pause=$2; shift 2 ;;
    --check) check=1; pause=5; shift ;;
    *) echo "usage: demo/demo.sh [--out DIR] [--arch i686|x86_64] [--pause MS] [--check]" >&2; exit 2 ;;
  esac
done
[ -n "${DISPLAY:-}" ] || { echo "demo: no X display (./tav demo starts one)" >&2; exit 1; }
[ -d "${TAV_CLEAN_PREFIX:-}" ] || { echo "demo: no clean Wine prefix (./tav demo makes one)" >&2; exit 1; }

launch=$root/test_bench/wine_launch.sh
library=$build/$arch/library/tavlayer.ocx
simulator=$build/$arch/simulator/tavsim.dll
host=$build/$arch/demo/tavdemo.exe
for f in "$library" "$simulator" "$host"; do
  [ -f "$f" ] || { echo "demo: $f is not built" >&2; exit 1; }
done

# The demo's prefix: the clean one with the real display driver, and windows
# that no window manager has to map (a message box appears at once).
export WINEPREFIX=$build/wineprefix-demo
wineserver -k 2>/dev/null || true
if [ ! -f "$WINEPREFIX/.tav-demo-ready" ]; then
  rm -rf "$WINEPREFIX"
  cp -a "$TAV_CLEAN_PREFIX" "$WINEPREFIX"
  rm -f "$WINEPREFIX/.tav-ready"
  "$launch" --bits 64 reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f </dev/null >/dev/null 2>&1 || true
  "$launch" --bits 64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
  wineserver -w  # the registry is written, and no process keeps the null driver loaded
  touch "$WINEPREFIX/.tav-demo-ready"
fi
# A server of its own, warmed up so that Wine's services keep off our output.
wineserver -p
trap 'release_desktop; wineserver -k 2>/dev/null || true' EXIT
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
source "$root/test_bench/hold_desktop.sh"
hold_desktop "$build/demo-desktop-$arch" "$launch" "$build/$arch/test_bench/desktop_holder/desktop_holder.exe"

echo "== registering tavlayer.ocx and the simulated SDK ($arch) in $WINEPREFIX"
"$launch" --bits-of "$library" regsvr32 /s "$(winepath -w "$library")" </dev/null
"$launch" --bits-of "$simulator" regsvr32 /s "$(winepath -w "$simulator")" </dev/null

# Only what an earlier run left goes: --out may name a folder with other files.
mkdir -p "$out"
rm -f "$out"/[0-9]-*.png "$out"/[0-9]-*.bmp "$out/checks.txt"
echo "== running tavdemo.exe on display $DISPLAY"
status=0
"$launch" "$host" --out "$(winepath -w "$out")" --pause "$pause" </dev/null || status=$?

for bmp in "$out"/*.bmp; do
  [ -e "$bmp" ] || continue
  convert "$bmp" "${bmp%.bmp}.png"
  rm -f "$bmp"
done
if [ -n "$check" ] && [ $status -eq 0 ]; then
  echo "== checking the screenshots"
  bash "$root/demo/check_screenshots.sh" "$out" || status=1
fi
echo "== screenshots of each stage: $out"
ls "$out"/*.png 2>/dev/null | sed 's/^/   /' || true
exit $status
