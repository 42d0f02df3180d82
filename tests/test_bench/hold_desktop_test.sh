#!/usr/bin/env bash
# The desktop hold under a stand-in holder: it holds until released, starts a
# holder again when the desktop is broken or the holder ends, says and logs
# each retry, and gives up after three tries, saying so.
set -uo pipefail
source "$(cd "$(dirname "$0")/../.." && pwd)/test_bench/hold_desktop.sh"
work=$(mktemp -d); trap 'release_desktop; rm -rf "$work"' EXIT
failures=0
check() {  # check <what> <condition...>
  local what=$1; shift
  if "$@"; then :; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

# The stand-in: its first $broken_first calls find the desktop broken (or, with
# silent=1, end without a word); after that it is ready and holds until its
# input ends, then notes that it was let go.
cat >"$work/holder" <<'SH'
#!/usr/bin/env bash
calls=$(( $(cat "$work/calls" 2>/dev/null || echo 0) + 1 )); echo $calls >"$work/calls"
if [ "$calls" -le "$broken_first" ]; then
  [ "$silent" = 1 ] || echo "desktop broken: a top-level window fails (error 0)"
  exit 3
fi
echo "desktop ready"
cat >/dev/null
echo let go >"$work/let_go"
SH
chmod +x "$work/holder"

# hold <broken_first> <silent>: sets rc, err, log, calls
hold() {
  rm -f "$work/calls" "$work/let_go"; : >"$work/log"
  work=$work broken_first=$1 silent=$2 TAV_LAUNCH_LOG=$work/log hold_desktop "$work/state" "$work/holder" 2>"$work/err"
  rc=$?; err=$(cat "$work/err"); log=$(cat "$work/log"); calls=$(cat "$work/calls" 2>/dev/null || echo 0)
}

# Ready at once: held (still running) until released, nothing said or logged.
hold 0 0
check "held" [ "$rc" -eq 0 ]
check "one holder" [ "$calls" -eq 1 ]
check "still holding" kill -0 "$desktop_holder_pid"
check "nothing said or logged" [ -z "$err$log" ]
release_desktop
check "released holder let go" [ "$(cat "$work/let_go" 2>/dev/null)" = "let go" ]

# Broken once, or ended without a word once: one retry, said and logged, then held.
for c in "0|desktop broken: a top-level window fails (error 0)" "1|the holder ended without a word"; do
  IFS='|' read -r silent reason <<<"$c"
  hold 1 "$silent"
  check "held after '$reason'" [ "$rc" -eq 0 ]
  check "two holders after '$reason'" [ "$calls" -eq 2 ]
  check "retry said for '$reason'" [ "$err" = "-- launch retry: the Wine desktop did not start ($reason); starting it again, try 2 of 3" ]
  check "retry logged for '$reason'" [ "$log" = "launch retry: the Wine desktop: $reason" ]
  release_desktop
done

# Never ready: three holders, two retries, then "did not start: the Wine desktop".
hold 9 0
check "gives up" [ "$rc" -ne 0 ]
check "three holders" [ "$calls" -eq 3 ]
check "two retries logged" [ "$(grep -c '^launch retry: the Wine desktop: ' "$work/log")" -eq 2 ]
check "did not start said" grep -qx 'did not start: the Wine desktop' "$work/err"
check "did not start logged" [ "$(tail -1 "$work/log")" = "did not start: the Wine desktop" ]
check "nothing left holding" [ -z "$desktop_holder_pid" ]

if [ "$failures" -eq 0 ]; then echo "hold_desktop: all passed"; else echo "hold_desktop: $failures failed"; exit 1; fi
