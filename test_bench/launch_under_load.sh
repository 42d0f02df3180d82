#!/usr/bin/env bash
# Shows, at will, the two ways a test's program fails under load, when the
# kernel refuses some forks: a program that never starts, and a desktop that
# comes up without its display driver.
#   sudo test_bench/launch_under_load.sh <max tasks> [parallel=8] [rounds=2] [mode=wine]
#
# The starts run in a pids cgroup capped at <max tasks> (threads count), in a
# scratch copy of the build's clean prefix whose wineserver runs outside the
# cap. "wine" starts them the way the tests once did, with plain `wine`, the
# 32-bit loader, which hands a 64-bit program to start.exe to create a second
# time; "launcher" starts them through test_bench/wine_launch.sh (the launcher
# itself outside the cap). The last line
# counts the starts that ran, those that failed with Wine's "ShellExecuteEx
# failed", and any other failure, and the launcher's retries.
# "bare-name" starts one of Wine's own programs (hostname) by its bare name
# with the 64-bit loader, as the launcher once passed regsvr32 or cscript on
# (the loader then has start.exe look it up and create it); "launcher-name"
# hands the same bare name to the launcher with --bits 64.
# "bare-desktop" and "held-desktop" start the desktop probe (the i686
# test_bench/desktop_holder, which reports whether a top-level window can be made)
# through the launcher, with a new server each round: "bare" lets the first
# probe's window start Wine's desktop process inside the cap, as the first
# test of a suite once did; "held" first makes the desktop with
# test_bench/hold_desktop.sh, outside the cap, as ./tav test does before its suites.
# Their line counts the probes that found a working desktop, those that found
# it broken, and the retries of launches and of the desktop.
# Needs root and the pids controller (cgroup v1 at /sys/fs/cgroup/pids, or v2).
set -euo pipefail

max=${1:?usage: launch_under_load.sh <max tasks> [parallel] [rounds] [wine|launcher]}
parallel=${2:-8} rounds=${3:-2} mode=${4:-wine}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAV_BUILD:-$root/build}
program=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/hostname.exe
[ -f "$program" ] || { echo "no 64-bit Wine program at $program" >&2; exit 2; }
warm_program=$program
[ -d "$build/wineprefix-clean" ] || { echo "no clean prefix: run ./tav build first" >&2; exit 2; }

case "$mode" in
  wine|launcher) ;;
  bare-name|launcher-name) program=hostname ;;
  bare-desktop|held-desktop)
    program=$build/i686/test_bench/desktop_holder/desktop_holder.exe
    [ -f "$program" ] || { echo "no desktop probe at $program: run ./tav build first" >&2; exit 2; } ;;
  *) echo "mode is wine, launcher, bare-name, launcher-name, bare-desktop or held-desktop" >&2; exit 2 ;;
esac
source "$root/test_bench/hold_desktop.sh"

if [ -d /sys/fs/cgroup/pids ]; then group=/sys/fs/cgroup/pids/tav-launch-$$
else group=/sys/fs/cgroup/tav-launch-$$; fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/launch_under_load.XXXXXX")
cleanup() {
  release_desktop
  WINEPREFIX=$scratch/prefix wineserver -k 2>/dev/null || true
  [ -f "$group/cgroup.procs" ] && while read -r p; do kill "$p" 2>/dev/null || true; done <"$group/cgroup.procs"
  sleep 1; rmdir "$group" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

cp -a "$build/wineprefix-clean" "$scratch/prefix"
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
export TAV_LAUNCH_LOG=$scratch/launch.log
: >"$TAV_LAUNCH_LOG"
wineserver -p
# Warm: the first start outside the cap (in the desktop modes, one that makes no window).
case "$mode" in
  *-desktop) wine cmd /c exit </dev/null >/dev/null 2>&1 || true ;;
  *) /usr/lib/wine/wine64 "$warm_program" >/dev/null 2>&1 || true ;;
esac

mkdir "$group"
echo "$max" >"$group/pids.max"
# Only Wine's own processes go into the cap: this joins it, then runs the loader.
join=$scratch/join
printf '#!/bin/sh\necho $$ >"%s/cgroup.procs" && exec "$@"\n' "$group" >"$join"
chmod +x "$join"

ran=0 refused=0 other=0 broken=0
for r in $(seq 1 "$rounds"); do
  case "$mode" in *-desktop)
    release_desktop; wineserver -k 2>/dev/null || true; wineserver -w
    wineserver -p; wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    # The warm-up's console made a desktop; it closes a second after its last
    # user, and the next window must start one anew.
    for _ in $(seq 100); do pgrep -f 'explorer.exe /desktop' >/dev/null || break; sleep 0.1; done ;;
  esac
  if [ "$mode" = held-desktop ]; then
    hold_desktop "$scratch" "$root/test_bench/wine_launch.sh" "$program" || true
  fi
  starts=()
  for i in $(seq 1 "$parallel"); do
    if [ "$mode" = wine ] || [ "$mode" = bare-name ]; then
      loader=wine; [ "$mode" = bare-name ] && loader=/usr/lib/wine/wine64
      ( "$join" "$loader" "$program" >"$scratch/out.$r.$i" 2>&1; echo $? >"$scratch/rc.$r.$i" ) &
      starts+=($!)
    elif [ "$mode" = launcher-name ]; then
      ( TAV_LAUNCH_THROUGH=$join "$root/test_bench/wine_launch.sh" --bits 64 "$program" </dev/null >"$scratch/out.$r.$i" 2>&1
        echo $? >"$scratch/rc.$r.$i" ) &
      starts+=($!)
    else
      ( TAV_LAUNCH_THROUGH=$join "$root/test_bench/wine_launch.sh" "$program" </dev/null >"$scratch/out.$r.$i" 2>&1
        echo $? >"$scratch/rc.$r.$i" ) &
      starts+=($!)
    fi
  done
  wait "${starts[@]}" || true  # not the desktop's holder, which stays
  for i in $(seq 1 "$parallel"); do
    if [ "$(cat "$scratch/rc.$r.$i")" = 0 ]; then ran=$((ran + 1))
    elif grep -q '^desktop broken' "$scratch/out.$r.$i"; then broken=$((broken + 1))
    elif grep -q 'ShellExecuteEx failed' "$scratch/out.$r.$i"; then refused=$((refused + 1))
    else other=$((other + 1)); fi
  done
done
retries=$(grep -c '^launch retry: ' "$TAV_LAUNCH_LOG" || true)
gave_up=$(grep -c '^did not start: ' "$TAV_LAUNCH_LOG" || true)
case "$mode" in
  *-desktop) echo "max tasks $max, $parallel at once x $rounds, $mode: $ran found a working desktop, $broken found it broken, $other other failures; retries $retries, did not start $gave_up" ;;
  *) echo "max tasks $max, $parallel at once x $rounds, $mode: $ran ran, $refused ShellExecuteEx failed, $other other failures; launch retries $retries, did not start $gave_up" ;;
esac
