#!/usr/bin/env bash
# regsvr32 /n /i:user registers tavlayer.ocx for the current user alone. Run in
# a private prefix (run_in_clean_prefix.sh), one build at a time, because Wine
# keeps a single view of the user's classes for both architectures. Exports
# the classes before, after registering, after registering again and after
# /u /n /i:user: the user's classes gain the library's keys, stay the same the
# second time, stay the same when regsvr32 passes another command line, and
# lose exactly those keys; the machine's classes never change.
#   per_user_regsvr32.sh <work folder> <launcher> <tavlayer.ocx>
set -uo pipefail
folder=$1/regsvr32 launcher=$2 ocx=$3
mkdir -p "$folder"
library=$(winepath -w "$ocx" 2>/dev/null)
passes=0 failures=0

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
pass() { passes=$((passes + 1)); }

# A key that does not exist exports as an empty file.
export_classes() {
  "$launcher" --bits 64 reg export 'HKLM\Software\Classes' "$folder/$1-machine.reg" /y /reg:64 </dev/null >/dev/null 2>&1 ||
    : >"$folder/$1-machine.reg"
  "$launcher" --bits 64 reg export 'HKCU\Software\Classes' "$folder/$1-user.reg" /y /reg:64 </dev/null >/dev/null 2>&1 ||
    : >"$folder/$1-user.reg"
}
text() { iconv -f UTF-16 -t UTF-8 "$folder/$1.reg" | tr -d '\r'; }
same() {
  if cmp -s "$folder/$1.reg" "$folder/$2.reg"; then
    pass
  else
    fail "$3"
    diff <(text "$1") <(text "$2") >&2
  fi
}
# regsvr32 of the library's own bitness.
run_regsvr32() { "$launcher" --bits-of "$ocx" regsvr32 /s "$@" "$library" </dev/null >/dev/null 2>&1; }
regsvr32() { if run_regsvr32 "$@"; then pass; else fail "regsvr32 $* answered $?"; fi; }
found() {  # found <key> <what is missing>
  if grep -qixF "$1" <<<"$registered"; then pass; else fail "$2"; fi
}

export_classes before
regsvr32 /n /i:user
export_classes registered
same before-machine registered-machine "registering for the user changed the machine's classes"

user=HKEY_CURRENT_USER\\Software\\Classes
escaped_library=${library//\\/\\\\}
registered=$(text registered-user)
for key in 'CLSID\{26552831-4D05-4ED3-B9F4-5D28FD32A0FD}' 'CLSID\{B4BE6D2B-581F-4845-AB27-7CA3849F7DED}'; do
  found "[$user\\$key\\InprocServer32]" "no $key\\InprocServer32 for the user"
done
found "@=\"$escaped_library\"" "the user's classes do not name $library"
for key in 'tavlayer.RegTav\CLSID' 'tavlayer.VerTav\CLSID' 'TypeLib\{C22B258F-27E2-4A79-AA9D-D13F44A29AF3}\a.0' \
           'Interface\{3E56705B-6F07-4EF1-871F-609E5C0CF9F0}' 'Interface\{4D3E0655-7BBE-4159-AA08-BC3A1C2F41E9}' \
           'Interface\{47450172-D21A-49FC-B8A6-8C2293E4703E}' 'Interface\{9F70FC4A-F287-4DF4-952B-E6B17AED2DEA}'; do
  found "[$user\\$key]" "no $key for the user"
done

regsvr32 /n /i:user
export_classes twice
same registered-user twice-user "registering for the user again changed the user's classes"
same before-machine twice-machine "registering for the user again changed the machine's classes"

# Any other command line is refused and changes nothing.
if run_regsvr32 /n /i:machine; then fail "regsvr32 /n /i:machine succeeded"; else pass; fi
export_classes refused
same twice-user refused-user "a refused command line changed the user's classes"
same before-machine refused-machine "a refused command line changed the machine's classes"

regsvr32 /u /n /i:user
export_classes unregistered
same before-user unregistered-user "unregistering for the user did not restore the user's classes"
same before-machine unregistered-machine "unregistering for the user changed the machine's classes"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
