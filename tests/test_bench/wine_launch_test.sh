#!/usr/bin/env bash
# The launcher under a stand-in loader (TAV_LAUNCH_THROUGH): which loader it
# picks, which failures it starts again, what it says and logs, and that a
# program's own verdict always stands.
set -uo pipefail
launch=$(cd "$(dirname "$0")/../.." && pwd)/test_bench/wine_launch.sh
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
failures=0
check() {  # check <what> <condition...>
  local what=$1; shift
  if "$@"; then :; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

# PE files with only the header fields the launcher reads: the offset of the
# PE signature at 60 and the machine field after it.
pe() { printf 'MZ%58s\x40\x00\x00\x00PE\x00\x00'"$2" "" >"$work/$1"; }
pe x64.exe '\x64\x86'
pe x86.exe '\x4c\x01'

# The stand-in: records the loader and the program it was given, then for its first $fail_first
# calls says what Wine says when the process never ran, and after that plays
# the program: $say on stdout, exit $exit_with.
cat >"$work/loader" <<'SH'
#!/usr/bin/env bash
echo "$1" >>"$work/loaders"
echo "$2" >>"$work/programs"
calls=$(( $(cat "$work/calls" 2>/dev/null || echo 0) + 1 )); echo $calls >"$work/calls"
if [ "$calls" -le "$fail_first" ]; then
  echo "Application could not be started, or no application associated with the specified file."
  echo "ShellExecuteEx failed: Internal error." >&2
  exit 1
fi
[ -z "$say" ] || echo "$say"
exit "$exit_with"
SH
chmod +x "$work/loader"

# run <fail_first> <status> <say> <launcher arguments...>: sets rc, out, err, log, calls
run() {
  local fail_first=$1 status=$2 say=$3; shift 3
  rm -f "$work/calls" "$work/loaders" "$work/programs"; : >"$work/log"
  WINEPREFIX=$work/prefix work=$work fail_first=$fail_first exit_with=$status say=$say TAV_LAUNCH_THROUGH=$work/loader \
    TAV_LAUNCH_LOG=$work/log TAV_TEST_NAME=some_test "$launch" "$@" >"$work/out" 2>"$work/err"
  rc=$?; out=$(cat "$work/out"); err=$(cat "$work/err"); log=$(cat "$work/log")
  calls=$(cat "$work/calls" 2>/dev/null || echo 0)
}

# Loader choice: the PE header decides, else --bits or --bits-of.
for c in "x64.exe|--|wine64" "x86.exe|--|wine" "prog|--bits 64|wine64" "prog|--bits 32|wine" \
         "prog|--bits-of $work/x64.exe|wine64" "prog|--bits-of $work/x86.exe|wine"; do
  IFS='|' read -r program options loader <<<"$c"
  [ "$options" = "--" ] && options=""
  [ -f "$work/$program" ] && program=$work/$program
  # shellcheck disable=SC2086
  run 0 0 "" $options "$program"
  check "loader for $c" [ "$(cat "$work/loaders")" = "/usr/lib/wine/$loader" ]
done

# Wine's own programs named bare go by their full path in the folder of their
# bitness, so that the loader starts them itself, not through start.exe; what
# is no program of that folder, or any path, is passed on as given.
mkdir -p "$work/prefix/drive_c/windows/system32" "$work/prefix/drive_c/windows/syswow64"
touch "$work/prefix/drive_c/windows/system32/regsvr32.exe" "$work/prefix/drive_c/windows/syswow64/regsvr32.exe" \
      "$work/prefix/drive_c/windows/system32/reg.exe"
for c in 'regsvr32|--bits 64|C:\windows\system32\regsvr32.exe' 'regsvr32|--bits 32|C:\windows\syswow64\regsvr32.exe' \
         'reg.exe|--bits 64|C:\windows\system32\reg.exe' 'reg|--bits 32|reg' 'regsvr32|--|regsvr32' \
         'prog|--bits 64|prog' 'sub/regsvr32|--bits 64|sub/regsvr32'; do
  IFS='|' read -r program options expected <<<"$c"
  [ "$options" = "--" ] && options=""
  # shellcheck disable=SC2086
  run 0 0 "" $options "$program"
  check "program for $c" [ "$(cat "$work/programs")" = "$expected" ]
done

# Started on the second try: said on stderr and logged once, the program's
# output and status pass through (after what the failed start printed).
run 1 0 "hello" "$work/x64.exe"
check "retried start succeeds" [ "$rc" -eq 0 ]
check "output passes" [ "$(tail -1 "$work/out")" = "hello" ]
check "two calls" [ "$calls" -eq 2 ]
check "retry said" grep -q -- '-- launch retry: some_test did not start (Application could not be started' "$work/err"
check "retry logged once" [ "$(grep -c '^launch retry: some_test: ' "$work/log")" -eq 1 ]
check "no give-up" test -z "$(grep 'did not start: some_test$' "$work/log")"

# Never started: three tries, then "did not start: <test>" on stderr and in the log.
run 9 0 "" "$work/x64.exe"
check "gives up with failure" [ "$rc" -ne 0 ]
check "three calls" [ "$calls" -eq 3 ]
check "two retries logged" [ "$(grep -c '^launch retry: ' "$work/log")" -eq 2 ]
check "did not start said" grep -qx 'did not start: some_test' "$work/err"
check "did not start logged" grep -qx 'did not start: some_test' "$work/log"

# A program that ran keeps its verdict: its own failure is never retried, even
# when its output quotes Wine's message, and success with the message stands.
for c in "0|3|3 of 5 failed" "0|1|ran; Application could not be started" "0|0|Application could not be started"; do
  IFS='|' read -r fail_first status say <<<"$c"
  run "$fail_first" "$status" "$say" "$work/x64.exe"
  check "verdict of '$say' stands" [ "$rc" -eq "$status" ]
  check "'$say' not retried" [ "$calls" -eq 1 ]
  check "'$say' nothing logged" [ -z "$log" ]
done

if [ "$failures" -eq 0 ]; then echo "wine_launch: all passed"; else echo "wine_launch: $failures failed"; exit 1; fi
