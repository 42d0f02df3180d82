#!/usr/bin/env bash
# Runs a command in a private copy of the clean Wine prefix whose screen has
# the given resolution, with COM servers registered there first; the copy is
# removed when it ends. The command sees TAV_EXPECT_PIXELS_PER_INCH.
#   run_at_resolution.sh <work folder> <pixels per inch> <server.dll>... -- <command...>
set -euo pipefail
folder=$1
dpi=$2
shift 2
servers=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  servers+=("$1")
  shift
done
[ $# -gt 0 ] && shift
if [ -z "${TAV_CLEAN_PREFIX:-}" ] || [ ! -d "$TAV_CLEAN_PREFIX" ]; then
  echo "no clean prefix: run the tests through ./tav" >&2
  exit 1
fi
rm -rf "$folder"
mkdir -p "$folder"
cp -a "$TAV_CLEAN_PREFIX" "$folder/prefix"
export WINEPREFIX=$folder/prefix
finish() {
  wineserver -k 2>/dev/null || true
  rm -rf "$folder/prefix"
}
trap finish EXIT
# The first process starts Wine's services; keep them away from our output.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1
for server in "${servers[@]}"; do
  wine regsvr32 /s "$server" </dev/null
done
export TAV_EXPECT_PIXELS_PER_INCH=$dpi
"$@" </dev/null
