#!/usr/bin/env bash
# Runs a command in a private copy of the clean Wine prefix, so that what it
# registers reaches no other test, and fails when the class registry is not
# the same afterwards as before.
#   run_in_clean_prefix.sh <work folder> <command...>
set -euo pipefail
folder=$1
shift
source "$(dirname "${BASH_SOURCE[0]}")/../support/private_prefix.sh"
private_prefix "$folder"

# A key that does not exist exports as an empty file.
export_key() {
  "$launch" --bits 64 reg export "$1" "$2" /y /reg:64 </dev/null >/dev/null 2>&1 || : >"$2"
}
export_classes() {
  export_key 'HKLM\Software\Classes' "$folder/$1-machine.reg"
  export_key 'HKCU\Software\Classes' "$folder/$1-user.reg"
}

# Script hosts register their own type library when they first run: let
# them do that before the registry is taken down.
printf 'WScript.Quit 0\r\n' >"$folder/nothing.vbs"
script=$(winepath -w "$folder/nothing.vbs" 2>/dev/null)
"$launch" --bits 64 'C:\windows\system32\cscript.exe' //nologo "$script" </dev/null >/dev/null 2>&1 || true
"$launch" --bits 32 'C:\windows\syswow64\cscript.exe' //nologo "$script" </dev/null >/dev/null 2>&1 || true

# Every Windows user has a classes key; a new Wine prefix has none until
# something writes there.
"$launch" --bits 64 reg add 'HKCU\Software\Classes' /f </dev/null >/dev/null 2>&1

export_classes before
status=0
"$@" </dev/null || status=$?
export_classes after
for part in machine user; do
  if ! cmp -s "$folder/before-$part.reg" "$folder/after-$part.reg"; then
    echo "the $part class registry differs after the test:" >&2
    diff <(iconv -f UTF-16 -t UTF-8 "$folder/before-$part.reg") <(iconv -f UTF-16 -t UTF-8 "$folder/after-$part.reg") >&2 || true
    status=1
  fi
done
exit $status
