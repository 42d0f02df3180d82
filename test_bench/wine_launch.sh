#!/usr/bin/env bash
# Starts a Windows program under Wine the way every test, the demo and the
# benchmarks do:
#   wine_launch.sh [--bits 32|64 | --bits-of <PE file>] <program> [arguments...]
#
# The loader matches the program: a PE file's own header decides; for Wine's
# own programs (regsvr32, cscript) --bits names the bitness, or --bits-of the
# file whose bitness it must have (the DLL regsvr32 registers). Plain
# `wine` is the 32-bit loader; handed a 64-bit program it does not run it but
# has start.exe create it as a second process, one more start that can fail,
# and when it does (a fork refused under load) all it says is "Application
# could not be started ... ShellExecuteEx failed: Internal error".
#
# A program that did not start is started again, twice at most; only Wine's own
# failure-to-start messages count as that, never the program's exit status. Each
# retry is said on stderr and appended to $TAV_LAUNCH_LOG; after the last one
# the log gets "did not start: <name>" ($TAV_TEST_NAME, else the program).
# $TAV_LAUNCH_THROUGH, when set, is a command the loader is started through
# (test_bench/launch_under_load.sh caps Wine's processes, not the launcher's, so).
set -uo pipefail

usage="usage: wine_launch.sh [--bits 32|64 | --bits-of <PE file>] <program> [arguments...]"
bits="" like=""
case "${1:-}" in
  --bits) bits=${2:-}; shift 2 || { echo "$usage" >&2; exit 2; } ;;
  --bits-of) like=${2:-}; shift 2 || { echo "$usage" >&2; exit 2; } ;;
esac
[ $# -gt 0 ] || { echo "$usage" >&2; exit 2; }

# The machine field of a PE file's header: 8664 for x86_64, 014c for i386.
pe_machine() {
  local offset
  offset=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ') || return 1
  [ -n "$offset" ] || return 1
  od -An -tx2 -j$((offset + 4)) -N2 "$1" 2>/dev/null | tr -d ' '
}
[ -f "$1" ] && like=$1
if [ -n "$like" ]; then
  case "$(pe_machine "$like")" in
    8664) bits=64 ;;
    014c) bits=32 ;;
  esac
fi

loader_for() {
  local name=$1 fallback=$2
  if [ -x "/usr/lib/wine/$name" ]; then echo "/usr/lib/wine/$name"; else echo "$fallback"; fi
}
case "$bits" in
  64) loader=$(loader_for wine64 wine64) ;;
  32) loader=$(loader_for wine wine) ;;
  *)  loader=wine ;;
esac

# One of Wine's own programs, named bare (regsvr32, cscript, msiexec, reg): a
# loader handed a bare name has start.exe look it up and create it, the same
# second process creation as above. Named by its full Windows path in the
# folder of its bitness, the loader starts it itself.
name=${TAV_TEST_NAME:-$(basename "$1")}
program=$1
case "$program" in
  */*|*\\*) ;;
  *)
    folder=""
    case "$bits" in 64) folder=system32 ;; 32) folder=syswow64 ;; esac
    file=$program
    case "$file" in *.*) ;; *) file=$file.exe ;; esac
    if [ -n "$folder" ] && [ -f "${WINEPREFIX:-$HOME/.wine}/drive_c/windows/$folder/$file" ]; then
      program="C:\\windows\\$folder\\$file"
    fi ;;
esac
shift
set -- "$program" "$@"

log=${TAV_LAUNCH_LOG:-/dev/null}
# What Wine prints when the process never ran the program. Wine may print such a
# line for a helper process of its own too, so a program that wrote anything
# else to stdout did run, and its status stands.
not_started='^(Application could not be started|ShellExecuteEx failed|wine: (failed to (start|open|load|create|initiali[sz]e)|could not (load|open|exec|connect)))'
wine_noise='^$|^wine: |^[0-9a-f]{4}:(err|fixme|warn|trace):'

tries=3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/wine_launch.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
for try in $(seq 1 $tries); do
  # Both streams reach the caller as they come, each also kept in a file.
  { ${TAV_LAUNCH_THROUGH:-} "$loader" "$@" 2>&1 1>&3 3>&- | tee "$scratch/err" >&2; exit "${PIPESTATUS[0]}"; } 3>&1 | tee "$scratch/out"
  status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] && exit 0
  reason=$(cat "$scratch/out" "$scratch/err" | tr -d '\r' | grep -E -m1 "$not_started" || true)
  [ -n "$reason" ] || exit "$status"
  if tr -d '\r' <"$scratch/out" | grep -Ev "$not_started|$wine_noise" | grep -q .; then exit "$status"; fi
  if [ "$try" -lt $tries ]; then
    echo "-- launch retry: $name did not start ($reason); starting it again, try $((try + 1)) of $tries" >&2
    echo "launch retry: $name: $reason" >>"$log"
  fi
done
echo "did not start: $name" >&2
echo "did not start: $name" >>"$log"
exit "$status"
