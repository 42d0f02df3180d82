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
source "$(dirname "${BASH_SOURCE[0]}")/private_prefix.sh"
private_prefix "$folder"
"$launch" --bits 64 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null
for server in "${servers[@]}"; do
  "$launch" --bits-of "$server" regsvr32 /s "$server" </dev/null
done
export TAV_EXPECT_PIXELS_PER_INCH=$dpi
"$@" </dev/null
