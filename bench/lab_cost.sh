#!/usr/bin/env bash
# What the test bench costs a maintainer: for one commit, a clean clone's
# `./tav test` (the whole lab) and then `./tav check` after a one-line change,
# on every core and on two (taskset -c 0,1), with the clone's disk use sampled
# throughout.
#   bench/lab_cost.sh [--rev REV] [--cores 0,1] [--skip-test] [--out FILE]
# --cores pins the whole-lab run; --skip-test only builds instead.
# Prints one line per phase: verdict, seconds, peak disk use of the clone.
# A commit without `./tav check` gets its nearest equivalent: an incremental
# build of i686 and its whole suite.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rev=HEAD cores="" skip_test="" out=/dev/stdout
while [ $# -gt 0 ]; do
  case "$1" in
    --rev) rev=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --skip-test) skip_test=1; shift ;;
    --out) out=$2; shift 2 ;;
    *) echo "usage: bench/lab_cost.sh [--rev REV] [--cores 0,1] [--skip-test] [--out FILE]" >&2; exit 2 ;;
  esac
done
work=$(mktemp -d "${TMPDIR:-/tmp}/tav-cost.XXXXXX")
git clone -q "$root" "$work/tavlayer"
git -C "$work/tavlayer" checkout -q "$(git -C "$root" rev-parse "$rev")"
short=$(git -C "$work/tavlayer" rev-parse --short HEAD)

# Samples the clone's size every two seconds; the peak goes to $work/peak.
sampler_pid=""
start_sampler() {
  echo 0 >"$work/peak"
  ( peak=0
    while :; do
      kb=$(du -sxk "$work/tavlayer" 2>/dev/null | cut -f1 || echo 0)
      [ "${kb:-0}" -gt "$peak" ] && { peak=$kb; echo "$peak" >"$work/peak"; }
      sleep 2
    done ) &
  sampler_pid=$!
}
stop_sampler() { [ -z "$sampler_pid" ] || kill "$sampler_pid" 2>/dev/null || true; wait "$sampler_pid" 2>/dev/null || true; sampler_pid=""; }
trap 'stop_sampler' EXIT

phase() {  # phase <name> <cores or ""> <command...>
  local name=$1 on=$2; shift 2
  local pin=()
  [ -n "$on" ] && pin=(taskset -c "$on")
  local start end status=0 gb
  start_sampler
  start=$(date +%s.%N)
  ( cd "$work/tavlayer" && env -u TAV_BUILD -u TAV_JOBS CI=true "${pin[@]}" "$@" </dev/null >"$work/$name.log" 2>&1 ) || status=$?
  end=$(date +%s.%N)
  stop_sampler
  gb=$(awk '{ printf "%.1f", $1 / 1048576 }' "$work/peak")
  printf '%s %s on %s: %s in %.0f s, peak %s GB in the clone; %s\n' "$short" "$name" "${on:-all cores}" \
    "$([ $status -eq 0 ] && echo green || echo red)" "$(echo "$end - $start" | bc)" "$gb" \
    "$(grep -E '^total: |tests passed' "$work/$name.log" | tail -1)" >>"$out"
  return $status
}

verdict=0
if [ -z "$skip_test" ]; then
  phase test "$cores" ./tav test || verdict=1
else
  phase build "$cores" ./tav build || verdict=1
fi
for on in "" 0,1; do
  # One source file of the controls changed, as a maintainer would.
  touch "$work/tavlayer/common/sample_feedback.cpp"
  if grep -q '^  check)' "$work/tavlayer/tav"; then
    phase check "$on" ./tav check || verdict=1
  else
    phase check-equivalent "$on" bash -c './tav build >/dev/null && ./tav run ctest --test-dir build/i686 -j "$(nproc)" --timeout 600' || verdict=1
  fi
done
if [ $verdict -eq 0 ]; then rm -rf "$work"; else echo "kept: $work" >>"$out"; fi
exit $verdict
