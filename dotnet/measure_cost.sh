#!/usr/bin/env bash
# What the .NET part costs from nothing: the interop packages, the checker and
# both tests, each run with an empty .NET home (so every restore downloads),
# after the 32-bit build has made the library and its C# sources.
#   measure_cost.sh <i686 build> [runs, default 3]
# Prints each run's seconds and the home's and outputs' size, then the medians.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "${1:?usage: measure_cost.sh <i686 build> [runs]}" && pwd)
runs=${2:-3}
work=$build/dotnet-cost
seconds=() sizes=()
for i in $(seq 1 "$runs"); do
  rm -rf "$work"
  mkdir -p "$work"
  start=$(date +%s.%N)
  (
    unset TAV_DOTNET_HOME
    "$here/build_packages.sh" "$build/generated/dotnet" "$build/package/file_version.txt" "$work/feed" "$work/work" "$work/home" >/dev/null
    "$here/run_dotnet.sh" "$work/home" build "$root/tests/dotnet/interop_check/interop_check.csproj" -c Release --nologo -v:q \
      -p:TavWork="$work/work" -o "$work/work/interop_check" >/dev/null
    source "$here/env.sh" "$work/home"
    "$root/tests/dotnet/check_interop.sh" "$root/test_bench/wine_launch.sh" "$build/tests/dotnet/typelib_dump.exe" \
      "$build/library/tavlayer.ocx" "$work/work/interop_check/interop_check.dll" "$work/feed" \
      "$build/package/file_version.txt" "$work/check" | tail -1
    "$root/tests/dotnet/consumer/build_consumers.sh" "$work/feed" "$build/package/file_version.txt" "$root/global.json" \
      "$work/consumer" | tail -1
  ) >"$work.log" 2>&1 || { cat "$work.log"; exit 1; }
  end=$(date +%s.%N)
  seconds+=("$(echo "$end - $start" | bc)")
  sizes+=("$(du -sm "$work" | cut -f1)")
  printf 'run %d: %.1f s, %s MB (%s)\n' "$i" "${seconds[-1]}" "${sizes[-1]}" "$(paste -sd' ' "$work.log")"
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf 'median of %d: %.1f s, %s MB (.NET home, feed, build outputs, consumers)\n' "$runs" "$(median "${seconds[@]}")" "$(median "${sizes[@]}")"
rm -rf "$work" "$work.log"
