#!/usr/bin/env bash
# The virtual reader as its documentation tells a host developer to use it, in
# a private copy of the clean prefix: regsvr32 refuses another server of the
# SDK's classes and says so, /n /i:replace replaces it and says so, /u puts it
# back; tavsim play with no TAVSIM_PLAY writes %LOCALAPPDATA%\tavsim\play.txt.
#   reader_in_prefix.sh <work folder> <launcher> <tavsim.dll> <tavsim.exe>
set -uo pipefail
work=$1 launcher=$2 dll=$3 exe=$4
source "$(dirname "${BASH_SOURCE[0]}")/../support/private_prefix.sh"
private_prefix "$work"
unset TAVSIM_PLAY
passed=0 failures=0

check() {  # check <what> <command...>: the command must succeed
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
holds() { grep -qF -- "$2" <<<"$1"; }

# reg of the simulator's bitness sees the registry view it registers in.
reg() { "$launcher" --bits-of "$dll" reg "$@" </dev/null 2>&1; }
absent() { ! reg query "$1" >/dev/null; }
regsvr() { "$launcher" --bits-of "$dll" regsvr32 /s "$@" "$(winepath -w "$dll")" </dev/null 2>&1; }
matcher='HKCR\CLSID\{C41F2360-0CE3-11D4-87D7-0050DA196853}'
reader_list='HKCR\CLSID\{DE38EC82-24E3-11D3-8B95-00104BB056F7}'

# Another server of one class, as the real SDK would leave it.
reg add "$matcher\\InprocServer32" /ve /d 'C:\Program Files\Readers\engine.dll' /f >/dev/null
reg add "$matcher\\InprocServer32" /v ThreadingModel /d Both /f >/dev/null
before=$(reg query "$matcher" /s)

out=$(regsvr); status=$?
check "plain registration over another server fails (status $status)" test "$status" -ne 0
check "and says why: $out" holds "$out" "NOT registered: the class Matcher"
check "and names the other file" holds "$out" 'C:\Program Files\Readers\engine.dll'
check "and registers nothing" absent "$reader_list"

out=$(regsvr /n /i:replace); status=$?
check "/n /i:replace registers (status $status)" test "$status" -eq 0
check "and says what it replaced: $out" holds "$out" "REPLACED the registration of the class Matcher"
check "the class names the simulator" holds "$(reg query "$matcher\\InprocServer32" /ve)" "tavsim.dll"

out=$(regsvr /u); status=$?
check "unregistering succeeds (status $status)" test "$status" -eq 0
check "and says what it put back: $out" holds "$out" "put back the registration of the class Matcher"
check "the other server is as it was" test "$(reg query "$matcher" /s)" = "$before"
check "the simulator's own classes are gone" absent "$reader_list"

# With no TAVSIM_PLAY, the description goes to the user's local application data.
out=$("$launcher" "$exe" play "pause 0; q0 done:1" </dev/null 2>&1); status=$?
check "tavsim play (status $status): $out" test "$status" -eq 0
local_file=$(ls "$WINEPREFIX"/drive_c/users/*/AppData/Local/tavsim/play.txt 2>/dev/null | head -1)
check "it wrote AppData\\Local\\tavsim\\play.txt" test -n "$local_file"
check "holding the description" holds "$(cat "$local_file" 2>/dev/null)" "pause 0; q0 done:1"
out=$("$launcher" "$exe" status </dev/null 2>&1)
check "tavsim status names it: $out" holds "$out" 'AppData\Local\tavsim\play.txt'
"$launcher" "$exe" stop </dev/null >/dev/null 2>&1
check "tavsim stop removes it" test ! -e "$local_file"

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
