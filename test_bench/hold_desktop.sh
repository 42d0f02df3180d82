# Sourced by ./tav, demo/demo.sh and tests/support/private_prefix.sh:
#   hold_desktop <work folder> <holder command...>   e.g. "$launch" desktop_holder.exe
#   release_desktop
# Makes the Wine desktop of the prefix in $WINEPREFIX once and keeps it for the
# run, through test_bench/desktop_holder (see its main.cpp for why). A holder that
# finds the desktop broken, or ends before it is ready, is started again, twice
# at most: each retry is said on stderr and appended to $TAV_LAUNCH_LOG as a
# "launch retry:" line, so the run's summary counts it; after the last one the
# log gets "did not start: the Wine desktop" and hold_desktop fails.
desktop_holder_pid=""
desktop_holder_fd=""

hold_desktop() {
  local folder=$1; shift
  local pipe=$folder/desktop.pipe out=$folder/desktop.out log=${TAV_LAUNCH_LOG:-/dev/null}
  local tries=3 try waited reason
  mkdir -p "$folder"
  for try in $(seq 1 $tries); do
    rm -f "$pipe"; mkfifo "$pipe"; : >"$out"
    # A session of its own, so that letting go stops the Wine process too.
    setsid "$@" <"$pipe" >"$out" 2>&1 &
    desktop_holder_pid=$!
    # The holder reads its standard input until this end is closed.
    exec {desktop_holder_fd}>"$pipe"
    rm -f "$pipe"
    waited=0
    while kill -0 "$desktop_holder_pid" 2>/dev/null && ! grep -q '^desktop ready' "$out" && [ $waited -lt 600 ]; do
      sleep 0.1; waited=$((waited + 1))
    done
    grep -q '^desktop ready' "$out" && return 0
    reason=$(tr -d '\r' <"$out" | grep -m1 . || true)
    [ $waited -lt 600 ] || reason="not ready after a minute"
    release_desktop
    [ -n "$reason" ] || reason="the holder ended without a word"
    if [ "$try" -lt $tries ]; then
      echo "-- launch retry: the Wine desktop did not start ($reason); starting it again, try $((try + 1)) of $tries" >&2
      echo "launch retry: the Wine desktop: $reason" >>"$log"
    fi
  done
  echo "did not start: the Wine desktop" >&2
  echo "did not start: the Wine desktop" >>"$log"
  return 1
}

# Lets the holder go: it ends when its input does (or is stopped after 5 s).
release_desktop() {
  [ -n "$desktop_holder_pid" ] || return 0
  exec {desktop_holder_fd}>&-
  local waited=0
  while kill -0 "$desktop_holder_pid" 2>/dev/null && [ $waited -lt 50 ]; do sleep 0.1; waited=$((waited + 1)); done
  kill -- "-$desktop_holder_pid" 2>/dev/null || true
  wait "$desktop_holder_pid" 2>/dev/null || true
  desktop_holder_pid=""
}
