#!/usr/bin/env bash
# What the .NET host programs cost from nothing: each run empties a .NET home
# of its own (so every restore downloads), publishes the four programs the
# build publishes and runs the four tests, against the packages and libraries
# of builds that exist (run ./tav build, and ./tav test or the registration
# fixtures, first).
#   measure_cost.sh <build folder> [runs, default 3]
# Prints each run's seconds and size (the home with its packages, the
# published programs, their build output), then the medians.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=$(cd "${1:?usage: measure_cost.sh <build folder> [runs]}" && pwd)
runs=${2:-3}
work=$build/dotnet-hosts-cost
feed=$build/i686/dotnet/feed version=$build/i686/package/file_version.txt
launcher=$root/test_bench/wine_launch.sh
seconds=() sizes=()
for i in $(seq 1 "$runs"); do
  rm -rf "$work"
  mkdir -p "$work"
  start=$(date +%s.%N)
  (
    unset TAV_DOTNET_HOME
    publish() { "$here/publish_host.sh" "$here/$1" "$feed" "$version" "$work/out/$2" "$work/work" "$work/home" "${@:3}"; }
    publish form/HostForm.csproj form
    publish readme_sample/ReadmeSample.csproj readme_sample
    publish console/ConsoleClient.csproj console
    publish console/ConsoleClient.csproj console-registration-free -p:ApplicationManifest="$root/deploy/host.exe.manifest"
    "$here/run_host.sh" "$launcher" "$work/out/form/HostForm.exe" | tail -1
    "$here/run_host.sh" "$launcher" "$work/out/readme_sample/ReadmeSample.exe" "$root/README.md" \
      "$here/readme_sample/EnrolForm.cs" | tail -1
    "$here/run_host.sh" "$launcher" "$work/out/console/ConsoleClient.exe" | tail -1
    "$here/run_registration_free.sh" "$work/registration_free" "$launcher" "$work/out/console-registration-free" \
      "$work/out/console" "$build/i686/library/tavlayer.ocx" "$root/deploy" "$build/i686/simulator/tavsim.dll" | tail -1
  ) >"$work.log" 2>&1 || { cat "$work.log"; exit 1; }
  end=$(date +%s.%N)
  seconds+=("$(echo "$end - $start" | bc)")
  sizes+=("$(du -sm "$work" | cut -f1)")
  echo "run $i: ${seconds[-1]} s, ${sizes[-1]} MB"
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "median of $runs: $(median "${seconds[@]}") s, $(median "${sizes[@]}") MB"
rm -rf "$work" "$work.log"
