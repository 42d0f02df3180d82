#!/usr/bin/env bash
# The simulated SDK and the demo host run none of the controls' code, so that
# a fault there cannot also sit in what the controls are tested and shown
# with: each includes only its own folder's headers (the simulator also the
# SDK's own declarations, the demo also host_support, the IDispatch it shares
# with the tests, which itself includes nothing of ours), and no build of
# theirs links one of the controls' libraries. Prints each breach and fails
# when there is one.
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
breaches=0
breach() { echo "FAILED: $*"; breaches=$((breaches + 1)); }

# check <folder> <allowed include, or a folder/ whose headers are allowed>...
check() {
  local folder=$1; shift
  local file line target allowed ok
  while IFS= read -r file; do
    while IFS= read -r line; do
      target=${line#*\"}; target=${target%%\"*}
      ok=0
      [[ $target == "$folder"/* ]] && ok=1
      for allowed in "$@"; do
        [ "$target" = "$allowed" ] && ok=1
        [[ $allowed == */ && $target == "$allowed"* ]] && ok=1
      done
      [ $ok = 1 ] || breach "$file includes $target"
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$root/$file")
  done < <(cd "$root" && find "$folder" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
  local libraries
  libraries=$(tr '\n' ' ' <"$root/$folder/CMakeLists.txt" | grep -oE 'target_link_libraries\([^)]*\)')
  for lib in framework common sdk enroll verify tavlayer reliability_support; do
    grep -qwE "$lib" <<<"$libraries" && breach "$folder/CMakeLists.txt links $lib"
  done
}

check simulator sdk/interfaces.h sdk/identifiers.h
check demo host_support/
check host_support
if [ "$breaches" = 0 ]; then echo "simulator, demo and host_support stand apart"; exit 0; fi
exit 1
